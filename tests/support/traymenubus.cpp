#include "support/traymenubus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDebug>
#include <QTest>

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

// Reads a dbusmenu layout node, (ia{sv}av), with its children.
MenuNode readNode(const QDBusArgument &argument)
{
    MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(readNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

} // namespace

bool WatcherStandIn::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected()
           && bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                 QDBusConnection::ExportAllSlots
                                     | QDBusConnection::ExportAllProperties
                                     | QDBusConnection::ExportAllSignals)
           && bus.registerService(watcherName);
}

void WatcherStandIn::RegisterStatusNotifierItem(const QString &service)
{
    // An item names either its bus name (at the usual path) or a path on its connection.
    const QString item = service.startsWith(QLatin1Char('/'))
                             ? message().service() + QLatin1Char('|') + service
                             : service + QStringLiteral("|/StatusNotifierItem");
    items.append(item);
    emit StatusNotifierItemRegistered(item);
}

bool TrayMenuBus::attach(const WatcherStandIn &watcher, int timeoutMs)
{
    if (!QTest::qWaitFor([&watcher] { return !watcher.items.isEmpty(); }, timeoutMs)) {
        qWarning() << "the tray item did not register";
        return false;
    }
    const QStringList item = watcher.items.first().split(QLatin1Char('|'));
    m_service = item.at(0);

    QDBusMessage get = QDBusMessage::createMethodCall(
        m_service, item.at(1), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menuPath = QDBusConnection::sessionBus().call(get);
    if (menuPath.type() != QDBusMessage::ReplyMessage) {
        qWarning() << menuPath.errorMessage();
        return false;
    }
    m_menuPath = menuPath.arguments()
                     .first()
                     .value<QDBusVariant>()
                     .variant()
                     .value<QDBusObjectPath>()
                     .path();
    return true;
}

MenuNode TrayMenuBus::read() const
{
    QDBusMessage aboutToShow = QDBusMessage::createMethodCall(
        m_service, m_menuPath, QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("AboutToShow"));
    aboutToShow << 0;
    const QDBusMessage announced = QDBusConnection::sessionBus().call(aboutToShow);
    if (announced.type() != QDBusMessage::ReplyMessage)
        qWarning() << announced.errorMessage();
    return readWithoutShowing();
}

MenuNode TrayMenuBus::readWithoutShowing() const
{
    QDBusMessage layout = QDBusMessage::createMethodCall(m_service, m_menuPath,
                                                         QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(layout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        qWarning() << reply.errorMessage();
        return {};
    }
    return readNode(reply.arguments().at(1).value<QDBusArgument>());
}

bool TrayMenuBus::click(int id) const
{
    if (id < 0)
        return false;
    QDBusMessage event = QDBusMessage::createMethodCall(
        m_service, m_menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << uint(0);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(event);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning() << reply.errorMessage();
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString TrayMenuBus::shown(const QString &label)
{
    QString text;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('_') && i + 1 < label.size())
            ++i;
        else if (label.at(i) == QLatin1Char('_'))
            continue;
        text += label.at(i);
    }
    return text;
}

QStringList TrayMenuBus::describe(const MenuNode &menu)
{
    QStringList lines;
    for (const MenuNode &item : menu.children) {
        const QVariantMap &p = item.properties;
        if (!p.value(QStringLiteral("visible"), true).toBool())
            continue;
        if (p.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
            lines << QStringLiteral("---");
            continue;
        }
        QString line = shown(p.value(QStringLiteral("label")).toString());
        if (p.value(QStringLiteral("toggle-type")).toString() == QLatin1String("checkmark"))
            line = (p.value(QStringLiteral("toggle-state")).toInt() == 1 ? QStringLiteral("[x] ")
                                                                         : QStringLiteral("[ ] "))
                   + line;
        if (!p.value(QStringLiteral("enabled"), true).toBool())
            line = QLatin1Char('(') + line + QLatin1Char(')');
        lines << line;
    }
    return lines;
}

QString TrayMenuBus::rawLabel(const MenuNode &menu, const QString &text)
{
    for (const MenuNode &item : menu.children) {
        const QString label = item.properties.value(QStringLiteral("label")).toString();
        if (shown(label) == text)
            return label;
    }
    return {};
}

int TrayMenuBus::idOf(const MenuNode &menu, const QString &text)
{
    for (const MenuNode &item : menu.children) {
        if (shown(item.properties.value(QStringLiteral("label")).toString()) == text)
            return item.id;
    }
    return -1;
}

bool MenuUpdates::listen(const TrayMenuBus &tray)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString interface = QStringLiteral("com.canonical.dbusmenu");
    return bus.connect(tray.service(), tray.menuPath(), interface, QStringLiteral("LayoutUpdated"),
                       this, SLOT(layoutUpdated(QDBusMessage)))
           && bus.connect(tray.service(), tray.menuPath(), interface,
                          QStringLiteral("ItemsPropertiesUpdated"), this,
                          SLOT(propertiesUpdated(QDBusMessage)));
}

void MenuUpdates::catchUp(const TrayMenuBus &tray)
{
    // The item's messages arrive in the order it sent them: its signals before this answer.
    QDBusMessage version = QDBusMessage::createMethodCall(
        tray.service(), tray.menuPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    version << QStringLiteral("com.canonical.dbusmenu") << QStringLiteral("Version");
    QDBusConnection::sessionBus().call(version);
    QCoreApplication::processEvents();
}
