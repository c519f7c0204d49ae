// The tray menu as a desktop panel gets it over D-Bus: this process stands in for the panel's
// StatusNotifierWatcher on the session bus, the real zandrit program registers its tray item
// there, and the menu is read back with com.canonical.dbusmenu's GetLayout, the way KDE, GNOME's
// AppIndicator extension and most panels read it. A click sent as an Event launches a row.

#include "core/storefile.h"
#include "support/testhome.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

// The panel's side: a StatusNotifierWatcher with a host, recording the items that register.
class WatcherStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }

    // Each registered item as "<bus name>|<object path>".
    QStringList items;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        // An item names either its bus name (at the usual path) or a path on its connection.
        const QString item = service.startsWith(QLatin1Char('/'))
                                 ? message().service() + QLatin1Char('|') + service
                                 : service + QStringLiteral("|/StatusNotifierItem");
        items.append(item);
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString &) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();
};

// One item of an exported menu: its id, its properties and its children.
struct MenuNode
{
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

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

// What a panel shows for a dbusmenu label: "__" is an underscore, a single "_" only marks the
// mnemonic of the next character.
QString shown(const QString &label)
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

// The visible items as lines: "---" for a separator, "(<text>)" for a disabled item,
// "[x] <text>" or "[ ] <text>" for a toggle, else the text a panel shows.
QStringList describe(const MenuNode &menu)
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

// The raw dbusmenu label of the first item that a panel shows as `text`; empty when none.
QString rawLabel(const MenuNode &menu, const QString &text)
{
    for (const MenuNode &item : menu.children) {
        const QString label = item.properties.value(QStringLiteral("label")).toString();
        if (shown(label) == text)
            return label;
    }
    return {};
}

int idOf(const MenuNode &menu, const QString &text)
{
    for (const MenuNode &item : menu.children) {
        if (shown(item.properties.value(QStringLiteral("label")).toString()) == text)
            return item.id;
    }
    return -1;
}

ItemGroup group(const QString &name)
{
    ItemGroup group;
    group.name = name;
    return group;
}

LaunchItem fileEntry(const QString &name, const ItemGroup &in)
{
    LaunchItem item;
    item.name = name;
    item.kind = LaunchKind::File;
    item.filePath = QStringLiteral("/no/such/") + name;
    item.groupID = in.id;
    return item;
}

} // namespace

class TestTrayMenuDBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs the desktop lane's bus");
        QVERIFY(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
                                   QDBusConnection::ExportAllSlots
                                       | QDBusConnection::ExportAllProperties
                                       | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(watcherName));
    }

    void cleanup()
    {
        if (m_zandrit.state() != QProcess::NotRunning) {
            m_zandrit.kill();
            m_zandrit.waitForFinished(5000);
        }
    }

    // Every group keeps its heading, names show as they are written, and sections are apart.
    void groupHeadingsAndNames()
    {
        const ItemGroup project = group(QStringLiteral("my_project"));
        const ItemGroup lab = group(QStringLiteral("R&D & Co"));
        const ItemGroup empty = group(QStringLiteral("Leer"));
        LaunchItem shell;
        shell.name = QStringLiteral("Shell_1 & 2");
        shell.terminalAppPath = terminalPath();
        shell.command = QStringLiteral("echo zandrit-dbusmenu");
        writeStore({project, empty, lab}, {shell, fileEntry(QStringLiteral("Web & Docs"), project),
                                           fileEntry(QStringLiteral("a_b__c"), project),
                                           fileEntry(QStringLiteral("&Lab"), lab)});
        const MenuNode menu = startAndReadMenu();

        QCOMPARE(describe(menu), (QStringList{
                                     QStringLiteral("Shell_1 & 2"),
                                     QStringLiteral("---"),
                                     QStringLiteral("(my_project)"),
                                     QStringLiteral("Web & Docs"),
                                     QStringLiteral("a_b__c"),
                                     QStringLiteral("---"),
                                     QStringLiteral("(R&D & Co)"),
                                     QStringLiteral("&Lab"),
                                     QStringLiteral("---"),
                                     QStringLiteral("Einträge bearbeiten …"),
                                     QStringLiteral("[ ] Beim Anmelden starten"),
                                     QStringLiteral("---"),
                                     QStringLiteral("Über Zandrit"),
                                     QStringLiteral("Beenden"),
                                 }));
        // The labels as the panel receives them: underscores doubled, "&" plain text.
        QCOMPARE(rawLabel(menu, QStringLiteral("my_project")), QStringLiteral("my__project"));
        QCOMPARE(rawLabel(menu, QStringLiteral("a_b__c")), QStringLiteral("a__b____c"));
        QCOMPARE(rawLabel(menu, QStringLiteral("R&D & Co")), QStringLiteral("R_&D & Co"));

        // A click on a row launches its entry; the panel's click on a heading does nothing.
        sendClick(idOf(menu, QStringLiteral("my_project")));
        sendClick(idOf(menu, QStringLiteral("Shell_1 & 2")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record()), 10000);
        QVERIFY(TestHome::readFile(record()).contains("zandrit-dbusmenu"));
        QCOMPARE(m_zandrit.state(), QProcess::Running);
    }

private:
    static QString terminalPath() { return QDir::homePath() + QStringLiteral("/bin/xterm"); }
    static QString record() { return QDir::homePath() + QStringLiteral("/terminal-record"); }

    void writeStore(const QList<ItemGroup> &groups, const QList<LaunchItem> &items)
    {
        TestHome::writeFile(qEnvironmentVariable("XDG_DATA_HOME")
                                + QStringLiteral("/Zandrit/items.json"),
                            StoreFile::encode(groups, items));
        // A terminal that keeps a copy of the script it is asked to run.
        TestHome::writeFile(terminalPath(), "#!/bin/sh\n"
                                            "for argument in \"$@\"; do\n"
                                            "    [ -f \"$argument\" ] && cp \"$argument\" '"
                                                + QFile::encodeName(record())
                                                + "'\n"
                                                  "done\n");
        QFile::setPermissions(terminalPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starts zandrit, waits until its tray item has registered, and reads its whole menu.
    MenuNode startAndReadMenu()
    {
        m_watcher.items.clear();
        m_zandrit.setProcessChannelMode(QProcess::ForwardedChannels);
        m_zandrit.start(qEnvironmentVariable("ZANDRIT_BINARY_DIR")
                        + QStringLiteral("/src/app/zandrit"));
        if (!m_zandrit.waitForStarted())
            return {};
        if (!QTest::qWaitFor([this] { return !m_watcher.items.isEmpty(); }, 20000)) {
            qWarning() << "the tray item did not register";
            return {};
        }
        const QStringList item = m_watcher.items.first().split(QLatin1Char('|'));
        m_service = item.at(0);

        QDBusMessage get = QDBusMessage::createMethodCall(
            m_service, item.at(1), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        const QDBusMessage menuPath = QDBusConnection::sessionBus().call(get);
        if (menuPath.type() != QDBusMessage::ReplyMessage) {
            qWarning() << menuPath.errorMessage();
            return {};
        }
        m_menuPath = menuPath.arguments()
                         .first()
                         .value<QDBusVariant>()
                         .variant()
                         .value<QDBusObjectPath>()
                         .path();

        QDBusMessage layout = QDBusMessage::createMethodCall(
            m_service, m_menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        layout << 0 << -1 << QStringList();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(layout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            qWarning() << reply.errorMessage();
            return {};
        }
        return readNode(reply.arguments().at(1).value<QDBusArgument>());
    }

    void sendClick(int id)
    {
        QVERIFY(id >= 0);
        QDBusMessage event = QDBusMessage::createMethodCall(
            m_service, m_menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("Event"));
        event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << uint(0);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(event);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    WatcherStandIn m_watcher;
    QProcess m_zandrit;
    QString m_service;
    QString m_menuPath;
};

QTEST_GUILESS_MAIN(TestTrayMenuDBus)
#include "tst_traymenu_dbus.moc"
