#include "shared/widgetshared.h"

#include "buildsettings.h"
#include "common/atomicfile.h"
#include "common/textlines.h"
#include "common/utf8text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace WidgetShared {
namespace {

// The path of `name` in the container; nothing without a container.
std::optional<QString> containerFile(const QString &name)
{
    const auto container = containerURL();
    if (!container)
        return std::nullopt;
    return filePath(*container, name);
}

// The whole file as UTF-8 text; nothing when it cannot be read or is not valid UTF-8.
std::optional<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return Utf8Text::decode(bytes);
}

QSet<QString> readCollapsed(const QString &path)
{
    QSet<QString> ids;
    const auto text = readText(path);
    if (!text)
        return ids;
    for (const QString &line : TextLines::nonEmpty(*text)) {
        const QString id = TextLines::trimmedHorizontally(line);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

// pchar of RFC 3986 beyond the unreserved characters, which are never encoded.
const QByteArray segmentCharacters = QByteArrayLiteral("!$&'()*+,;=:@");
// Query characters that cannot be mistaken for the delimiters of a name=value list.
const QByteArray queryValueCharacters = QByteArrayLiteral("!$'()*,;:@/?");

QString encoded(const QString &text, const QByteArray &keep)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

} // namespace

std::optional<QUrl> containerURL()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    const QString path = data + QLatin1Char('/') + QString::fromUtf8(BuildSettings::appGroup);
    QDir().mkpath(path);
    const QFileInfo info(path);
    if (!info.isDir() || !info.isWritable())
        return std::nullopt;
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

QString filePath(const QUrl &container, const QString &name)
{
    return container.toLocalFile() + QLatin1Char('/') + name;
}

std::optional<QString> iconPath(const QUrl &container, const QString &itemId)
{
    if (itemId.isEmpty() || itemId == QLatin1String(".") || itemId == QLatin1String("..")
        || itemId.contains(QLatin1Char('/')) || itemId.contains(QChar()))
        return std::nullopt;
    return filePath(container, iconsFolderName + QLatin1Char('/') + itemId + QLatin1String(".png"));
}

QSet<QString> loadCollapsed()
{
    const auto path = containerFile(collapsedFileName);
    return path ? readCollapsed(*path) : QSet<QString>();
}

void toggleCollapsed(const QString &id)
{
    const auto path = containerFile(collapsedFileName);
    if (!path)
        return;
    QSet<QString> ids = readCollapsed(*path);
    if (!ids.remove(id))
        ids.insert(id);
    // UTF-8 byte order is code point order.
    QList<QByteArray> lines;
    for (const QString &each : std::as_const(ids))
        lines.append(each.toUtf8());
    std::sort(lines.begin(), lines.end());
    AtomicFile::write(*path, lines.join('\n'));
}

QString loadFilter()
{
    const auto path = containerFile(filterFileName);
    if (!path)
        return {};
    // QString::trimmed removes exactly the Unicode white space and line breaks.
    return readText(*path).value_or(QString()).trimmed();
}

void saveFilter(const QString &id)
{
    if (const auto path = containerFile(filterFileName))
        AtomicFile::write(*path, id.toUtf8());
}

QUrl runURL(const QString &itemId)
{
    return QUrl(urlScheme + QLatin1String("://run/") + encoded(itemId, segmentCharacters));
}

QUrl openURL(const QString &target)
{
    return QUrl(urlScheme + QLatin1String("://open/") + encoded(target, segmentCharacters + '/'));
}

QUrl allURL(const QString &groupId)
{
    QUrl url;
    url.setScheme(urlScheme);
    url.setHost(QStringLiteral("all"));
    if (!groupId.isEmpty())
        url.setQuery(QLatin1String("group=") + encoded(groupId, queryValueCharacters));
    return url;
}

} // namespace WidgetShared
