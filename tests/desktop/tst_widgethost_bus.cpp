// The widget host on a real session bus: the reload request from another peer, the contract of
// its object, and one host per session.

#include "platform/linux/widgethostservice_linux.h"
#include "shared/widgethostbus.h"
#include "support/testhome.h"
#include "support/widgetcontainer.h"
#include "widget/widgethost.h"
#include "widget/widgetwindow.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTest>

namespace {

// Another program on the bus, as the application's feed writer is.
class Peer
{
public:
    Peer()
        : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name()))
    {
    }
    ~Peer() { QDBusConnection::disconnectFromBus(name()); }

    QDBusConnection &connection() { return m_connection; }

    // Calls ReloadTimelines with `argument` and waits for the answer.
    QDBusMessage reload(const QVariant &argument)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            WidgetHostBus::serviceName(), WidgetHostBus::objectPath(),
            WidgetHostBus::interfaceName(), WidgetHostBus::reloadTimelinesMethod);
        call << argument;
        return send(call);
    }

    // Sends `call` and waits for the answer, running the event loop meanwhile so that a host in
    // this process can answer.
    QDBusMessage send(const QDBusMessage &call)
    {
        QDBusPendingCall pending = m_connection.asyncCall(call, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6000))
            qWarning("no answer to ReloadTimelines");
        return pending.reply();
    }

private:
    static QString name() { return QStringLiteral("peer"); }
    QDBusConnection m_connection;
};

QString ownerOfTheName()
{
    const QDBusReply<QString> owner =
        QDBusConnection::sessionBus().interface()->serviceOwner(WidgetHostBus::serviceName());
    return owner.isValid() ? owner.value() : QString();
}

// Hands the host's reload requests to `host`, as the program does.
WidgetHostService::ReloadHandler reloadsOf(WidgetHost &host)
{
    return [&host](const QString &kind) { host.reloadTimelines(kind); };
}

using Registration = WidgetHostService::Registration;

QStringList tileNames(const WidgetWindow *window)
{
    QStringList names;
    for (const Tile &tile : window->entry().tiles)
        names.append(tile.name);
    return names;
}

} // namespace

class TestWidgetHostBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reloadRequestFromAnotherPeer()
    {
        TestHome home;
        WidgetData feed;
        feed.items = {FeedBuilder::item(QStringLiteral("A"), QStringLiteral("Alt"))};
        WidgetContainer::writeFeed(feed);
        WidgetHost host;
        BusWidgetHostService presence(QDBusConnection::sessionBus());
        QCOMPARE(presence.claim(reloadsOf(host)), Registration::Registered);
        QCOMPARE(ownerOfTheName(), QDBusConnection::sessionBus().baseService());
        host.start();
        const WidgetWindow *window = host.window(host.widgets().first().id);
        QCOMPARE(tileNames(window), QStringList{"Alt"});
        QSignalSpy rendered(&host, &WidgetHost::rendered);

        feed.items = {FeedBuilder::item(QStringLiteral("B"), QStringLiteral("Neu"))};
        WidgetContainer::writeFeed(feed);
        Peer peer;
        QDBusMessage answer = peer.reload(QStringLiteral("AndereArt"));
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(rendered.size(), 0);
        QCOMPARE(tileNames(window), QStringList{"Alt"});

        answer = peer.reload(QStringLiteral("ZandritWidget"));
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        QVERIFY(answer.arguments().isEmpty());
        QCOMPARE(rendered.size(), 1);
        QCOMPARE(tileNames(window), QStringList{"Neu"});

        // A call that does not match the method's signature is refused.
        answer = peer.reload(42);
        QCOMPARE(answer.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(answer.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
        QCOMPARE(rendered.size(), 1);
    }

    void objectOffersOnlyTheReloadMethod()
    {
        TestHome home;
        WidgetHost host;
        BusWidgetHostService presence(QDBusConnection::sessionBus());
        QCOMPARE(presence.claim(reloadsOf(host)), Registration::Registered);
        Peer peer;
        QDBusMessage introspect = QDBusMessage::createMethodCall(
            WidgetHostBus::serviceName(), WidgetHostBus::objectPath(),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        const QDBusMessage answer = peer.send(introspect);
        QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
        const QString xml = answer.arguments().first().toString();
        const QString opening =
            QStringLiteral("<interface name=\"de.zandrit.Zandrit.WidgetHost\">");
        const qsizetype start = xml.indexOf(opening);
        QVERIFY2(start >= 0, qPrintable(xml));
        const QString own =
            xml.mid(start, xml.indexOf(QStringLiteral("</interface>"), start) - start);
        QCOMPARE(own.count(QStringLiteral("<method ")), 1);
        QVERIFY2(own.contains(QStringLiteral("<method name=\"ReloadTimelines\">")),
                 qPrintable(own));
        QVERIFY2(own.contains(QStringLiteral("<arg name=\"kind\" type=\"s\" direction=\"in\"/>")),
                 qPrintable(own));
        QVERIFY(!own.contains(QStringLiteral("<signal")));
        QVERIFY(!own.contains(QStringLiteral("<property")));
    }

    void oneHostPerSession()
    {
        TestHome home;
        WidgetHost first;
        auto firstPresence = std::make_unique<BusWidgetHostService>(QDBusConnection::sessionBus());
        QCOMPARE(firstPresence->claim(reloadsOf(first)), Registration::Registered);

        WidgetHost second;
        Peer peer;
        {
            BusWidgetHostService secondPresence(peer.connection());
            QCOMPARE(secondPresence.claim(reloadsOf(second)), Registration::NameTaken);
        }
        // The refused host neither took nor released anything.
        QCOMPARE(ownerOfTheName(), QDBusConnection::sessionBus().baseService());

        firstPresence.reset();
        QTRY_VERIFY(ownerOfTheName().isEmpty());
        BusWidgetHostService thirdPresence(peer.connection());
        QCOMPARE(thirdPresence.claim(reloadsOf(second)), Registration::Registered);
        QCOMPARE(ownerOfTheName(), peer.connection().baseService());
    }
};

QTEST_MAIN(TestWidgetHostBus)
#include "tst_widgethost_bus.moc"
