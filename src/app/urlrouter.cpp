#include "app/urlrouter.h"

#include "common/decimaltext.h"
#include "common/uuidtext.h"
#include "platform/systemlog.h"

namespace {

const QString ourScheme = QStringLiteral("zandrit");

// The components of a URL text as received (RFC 3986), cut apart without decoding or
// normalising anything.
struct RawUrl
{
    QString host;  // without user information and port; empty when there is no authority
    QString path;  // up to the query or fragment
    QString query; // after "?", up to the fragment
    bool hasQuery = false;
};

// `text` after "<scheme>:".
RawUrl splitAfterScheme(QStringView text)
{
    RawUrl url;
    const qsizetype fragment = text.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        text = text.left(fragment);
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        url.hasQuery = true;
        url.query = text.mid(question + 1).toString();
        text = text.left(question);
    }
    if (text.startsWith(QLatin1String("//"))) {
        text = text.mid(2);
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        QStringView authority = slash >= 0 ? text.left(slash) : text;
        text = slash >= 0 ? text.mid(slash) : QStringView();
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0)
            authority = authority.mid(at + 1);
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        url.host = (colon >= 0 ? authority.left(colon) : authority).toString();
    }
    url.path = text.toString();
    return url;
}

// One path part or query item, percent-decoded as UTF-8; a "%" that starts no escape stays.
QString decoded(QStringView part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// The path's parts, each decoded on its own; empty parts are dropped.
QStringList pathParts(const RawUrl &url)
{
    QStringList parts;
    for (QStringView part : QStringView(url.path).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts.append(decoded(part));
    return parts;
}

// The value of the first query item named exactly "group", read as an id.
std::optional<QUuid> groupOf(const RawUrl &url)
{
    if (!url.hasQuery)
        return std::nullopt;
    for (QStringView item : QStringView(url.query).split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (decoded(equals >= 0 ? item.left(equals) : item) != QLatin1String("group"))
            continue;
        if (equals < 0)
            return std::nullopt;
        return UuidText::parse(decoded(item.mid(equals + 1)));
    }
    return std::nullopt;
}

} // namespace

UrlRouter::UrlRouter(UrlActions &actions, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
{
}

void UrlRouter::open(const QStringList &urls)
{
    QList<QUrl> files;
    for (const QString &text : urls) {
        const QUrl url(text);
        if (url.isLocalFile())
            files.append(url);
    }
    if (!files.isEmpty())
        m_actions.addFiles(files);

    for (const QString &text : urls) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0 || QStringView(text).left(colon) != ourScheme)
            continue;
        SystemLog::shared().write(QStringLiteral("Zandrit: URL empfangen: ") + text);
        const RawUrl url = splitAfterScheme(QStringView(text).mid(colon + 1));
        if (url.host == QLatin1String("run")) {
            run(pathParts(url));
        } else if (url.host == QLatin1String("all")) {
            QMetaObject::invokeMethod(
                this, [this, group = groupOf(url)] { m_actions.showAllPanel(group); },
                Qt::QueuedConnection);
        } else if (url.host == QLatin1String("open")) {
            QMetaObject::invokeMethod(
                this, [this, parts = pathParts(url)] { openTarget(parts); }, Qt::QueuedConnection);
        }
    }
}

void UrlRouter::run(const QStringList &parts)
{
    const std::optional<QUuid> id =
        parts.isEmpty() ? std::nullopt : UuidText::parse(parts.constLast());
    if (!id)
        return;
    const QList<LaunchItem> items = m_actions.items();
    for (const LaunchItem &item : items) {
        if (item.id == *id) {
            m_actions.launch(item);
            return;
        }
    }
}

void UrlRouter::openTarget(const QStringList &parts)
{
    if (parts.size() == 2 && parts.first() == QLatin1String("port")) {
        const std::optional<int> port = parseDecimal(parts.last());
        if (port && m_actions.ports().contains(*port)) {
            QMetaObject::invokeMethod(
                this, [this, port = *port] { m_actions.handlePortClick(port); },
                Qt::QueuedConnection);
        }
    } else if (parts.size() == 2 && parts.first() == QLatin1String("host")) {
        const std::optional<int> index = parseDecimal(parts.last());
        const QList<StatusSettings::Host> hosts = m_actions.hosts();
        if (index && *index >= 0 && *index < hosts.size())
            m_actions.openUrl(hosts.at(*index).url);
    } else if (parts.size() == 1) {
        openSystemTarget(parts.first());
    }
}

void UrlRouter::openSystemTarget(const QString &name)
{
    if (name == QLatin1String("disks"))
        m_actions.openVolumes();
    else if (name == QLatin1String("network") || name == QLatin1String("timemachine"))
        m_actions.openSettingsPage(name);
}

std::optional<int> UrlRouter::parseDecimal(const QString &text)
{
    return DecimalText::toInt(text);
}
