#include "app/urlrouter.h"

#include "common/decimaltext.h"
#include "common/uuidtext.h"
#include "platform/systemlog.h"

#include <QUrlQuery>

namespace {

// The path's components without the leading "/"; empty components are dropped.
QStringList pathParts(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The value of the first query item named exactly "group", read as an id.
std::optional<QUuid> groupOf(const QUrl &url)
{
    const QUrlQuery query(url);
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("group"))
            return UuidText::parse(value);
    }
    return std::nullopt;
}

} // namespace

UrlRouter::UrlRouter(UrlActions &actions, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
{
}

void UrlRouter::open(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    if (!files.isEmpty())
        m_actions.addFiles(files);

    for (const QUrl &url : urls) {
        if (url.scheme() != QLatin1String("zandrit"))
            continue;
        SystemLog::shared().write(QStringLiteral("Zandrit: URL empfangen: ")
                                  + url.toString(QUrl::FullyEncoded));
        const QString host = url.host();
        if (host == QLatin1String("run")) {
            run(url);
        } else if (host == QLatin1String("all")) {
            QMetaObject::invokeMethod(
                this, [this, group = groupOf(url)] { m_actions.showAllPanel(group); },
                Qt::QueuedConnection);
        } else if (host == QLatin1String("open")) {
            QMetaObject::invokeMethod(
                this, [this, parts = pathParts(url)] { openTarget(parts); }, Qt::QueuedConnection);
        }
    }
}

void UrlRouter::run(const QUrl &url)
{
    const QStringList parts = pathParts(url);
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
