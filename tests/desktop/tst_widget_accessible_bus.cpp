// The widget as a screen reader meets it under X11, on the session's accessibility bus, which
// the session bus starts (at-spi-bus-launcher) as on a desktop. In this process, with Qt's
// accessibility switched on: a new drawing tells it that the old parts are gone and the new ones
// are there. Then the real `zandrit-widget`: its window's children are read back over D-Bus the
// way Orca reads them (org.a11y.atspi.Accessible), a chip is pressed through
// org.a11y.atspi.Action, and the children read afterwards are those of the new drawing.

#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "support/widgetfixtures.h"
#include "widget/widgetsurface.h"
#include "widget/widgetwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

using namespace WidgetFixtures;

namespace {

// What assistive technology was told about the parts of a drawing.
struct Announcement
{
    QAccessible::Event type;
    QString name;
    QObject *parent;
};
QList<Announcement> announcements;

void record(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::ObjectCreated
        && event->type() != QAccessible::ObjectDestroyed)
        return;
    QAccessibleInterface *interface = event->accessibleInterface();
    if (!interface || interface->object())
        return; // a widget of its own, not a part of a drawing
    QAccessibleInterface *parent = interface->parent();
    announcements.append(
        {event->type(), interface->text(QAccessible::Name), parent ? parent->object() : nullptr});
}

QStringList childNames(QAccessibleInterface *window)
{
    QStringList names;
    for (int i = 0; i < window->childCount(); ++i)
        names << window->child(i)->text(QAccessible::Name);
    return names;
}

const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

// An object on the accessibility bus, as AT-SPI names it.
struct Node
{
    QString service;
    QString path;
};

// A screen reader's view of the accessibility bus.
class Reader
{
public:
    explicit Reader(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("reader")))
    {
    }
    ~Reader() { QDBusConnection::disconnectFromBus(QStringLiteral("reader")); }

    bool isConnected() const { return m_bus.isConnected(); }

    QList<Node> children(const Node &node) const
    {
        const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetChildren"));
        QList<Node> nodes;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return nodes;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            nodes.append({service, path.path()});
        }
        list.endArray();
        return nodes;
    }

    QString name(const Node &node) const
    {
        const QDBusMessage reply =
            call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {accessibleInterface, QStringLiteral("Name")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    QString roleName(const Node &node) const
    {
        const QDBusMessage reply = call(node, accessibleInterface, QStringLiteral("GetRoleName"));
        return reply.arguments().value(0).toString();
    }

    QStringList names(const QList<Node> &nodes) const
    {
        QStringList list;
        for (const Node &node : nodes)
            list << name(node);
        return list;
    }

    // Runs the first action of `node` (a link's or button's press).
    bool press(const Node &node) const
    {
        const QDBusMessage reply =
            call(node, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

    // The window of the application that process `pid` runs, once it is there. Only that
    // application is asked: this test's own process, also on the bus, cannot answer while it
    // waits for a reply.
    std::optional<Node> window(qint64 pid) const
    {
        const Node desktop{QStringLiteral("org.a11y.atspi.Registry"),
                           QStringLiteral("/org/a11y/atspi/accessible/root")};
        for (const Node &app : children(desktop)) {
            if (m_bus.interface()->servicePid(app.service).value() != pid)
                continue;
            const QList<Node> windows = children(app);
            if (!windows.isEmpty())
                return windows.constFirst();
        }
        return std::nullopt;
    }

private:
    QDBusMessage call(const Node &node, const QString &interface, const QString &method,
                      const QVariantList &arguments = {}) const
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, 5000);
    }

    QDBusConnection m_bus;
};

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

class TestWidgetAccessibleBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDBusConnectionInterface *session = QDBusConnection::sessionBus().interface();
        session->startService(QStringLiteral("org.a11y.Bus"));
        QTRY_VERIFY_WITH_TIMEOUT(session->isServiceRegistered(QStringLiteral("org.a11y.Bus")),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    }

    // A new drawing announces each old part as destroyed and then each new one as created, all
    // under the window; the old interfaces are gone.
    void redrawAnnouncesTheNewParts()
    {
        QAccessible::installUpdateHandler(record);
        WidgetWindow window(WidgetFamily::Large, QPoint(0, 0));
        window.showEntry(fullEntry(WidgetFamily::Large));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&window);
        const QStringList before = childNames(root);
        QList<QAccessible::Id> oldIds;
        for (int i = 0; i < root->childCount(); ++i)
            oldIds << QAccessible::uniqueId(root->child(i));
        announcements.clear();

        ZandritEntry filtered = fullEntry(WidgetFamily::Large);
        filtered.chips = chips(groupId(1));
        filtered.tiles = filtered.tiles.mid(0, 3);
        filtered.total = 3;
        window.showEntry(filtered);
        const QList<Announcement> told = std::exchange(announcements, {});
        QAccessible::installUpdateHandler(nullptr);

        for (const QAccessible::Id id : std::as_const(oldIds))
            QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
        const QStringList after = childNames(root);
        QVERIFY(after.contains(QStringLiteral("Werkzeuge, aktiv")));
        QStringList destroyed, created;
        for (const Announcement &announcement : told) {
            QCOMPARE(announcement.parent, &window);
            (announcement.type == QAccessible::ObjectDestroyed ? destroyed : created)
                << announcement.name;
        }
        QCOMPARE(destroyed, before);
        QCOMPARE(created, after);
        QCOMPARE(told.first().type, QAccessible::ObjectDestroyed);
        QCOMPARE(told.last().type, QAccessible::ObjectCreated);
    }

    void screenReaderReadsTheRealWidget()
    {
        TestHome home;
        WidgetContainer::writeFeed(FeedBuilder::groupedFeed());

        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, 5000);
        const QString address = reply.arguments().value(0).toString();
        QVERIFY2(!address.isEmpty(), qPrintable(reply.errorMessage()));

        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        host.setProcessEnvironment(environment);
        host.setProgram(QStringLiteral(ZANDRIT_WIDGET_BINARY));
        host.start();
        QVERIFY(host.waitForStarted());

        const Reader reader(address);
        QVERIFY(reader.isConnected());
        std::optional<Node> window;
        QTRY_VERIFY_WITH_TIMEOUT(
            (window = reader.window(host.processId()))
                && reader.names(reader.children(*window)).contains(QStringLiteral("Alpha")),
            15000);

        const QList<Node> parts = reader.children(*window);
        const QStringList names = reader.names(parts);
        for (const QString &name : QStringList{"Alle, aktiv", "Filter Werkzeuge", "Filter Projekte",
                                               "Werkzeuge einklappen", "Alpha", "Beta", "Gamma"})
            QVERIFY2(names.contains(name), qPrintable(names.join(" | ")));
        const Node projects = parts.at(names.indexOf(QStringLiteral("Filter Projekte")));
        QCOMPARE(reader.roleName(projects), QStringLiteral("push button"));
        QCOMPARE(reader.roleName(parts.at(names.indexOf(QStringLiteral("Beta")))),
                 QStringLiteral("link"));

        // Pressing the chip filters the widget; a reader asking again finds the new drawing.
        QVERIFY(reader.press(projects));
        QTRY_VERIFY_WITH_TIMEOUT(
            reader.names(reader.children(*window)).contains(QStringLiteral("Projekte, aktiv")),
            10000);
        const QStringList filtered = reader.names(reader.children(*window));
        QVERIFY2(filtered.contains(QStringLiteral("Beta")), qPrintable(filtered.join(" | ")));
        QVERIFY(!filtered.contains(QStringLiteral("Alpha")));
        QVERIFY(!filtered.contains(QStringLiteral("Alle, aktiv")));
        QCOMPARE(WidgetContainer::readFilter(), SampleIds::g2.toUtf8());

        stop(host);
    }
};

int main(int argc, char **argv)
{
    // As when a screen reader runs: Qt's accessibility is on from the start.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    TestWidgetAccessibleBus test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_widget_accessible_bus.moc"
