// Notifications over the session bus: what reaches a notification server, and that nothing
// happens without one.

#include "core/notifier.h"

#include "buildsettings.h"
#include "support/fakenotificationserver.h"

#include <QTest>

class TestNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postReachesTheServer()
    {
        FakeNotificationServer server;
        QVERIFY(server.isRegistered());
        Notifier::post(QStringLiteral("„Notizen“ hinzugefügt. 100% %1 <b>x</b>"));
        QTRY_COMPARE(server.calls.size(), 1);
        const FakeNotificationServer::Call &call = server.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Zandrit"));
        QCOMPARE(call.summary, QStringLiteral("Zandrit"));
        QCOMPARE(call.body, QStringLiteral("„Notizen“ hinzugefügt. 100% %1 <b>x</b>"));
        QCOMPARE(call.replacesId, 0u);
        QVERIFY(call.actions.isEmpty());
        // Zandrit's desktop entry and the icon it names, Zandrit's own, installed into the
        // icon theme under the application id, so that the server shows them.
        QCOMPARE(call.appIcon, QString::fromLatin1(BuildSettings::appId));
        QCOMPARE(call.hints.keys(), QStringList{QStringLiteral("desktop-entry")});
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QString::fromLatin1(BuildSettings::appId));
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).metaType(),
                 QMetaType::fromType<QString>());
        QCOMPARE(call.expireTimeout, -1);
    }

    // No server on the bus: the notification is dropped and a later server gets only its own.
    void withoutServerNothingIsKept()
    {
        Notifier::post(QStringLiteral("verloren"));
        QTest::qWait(200);
        FakeNotificationServer server;
        QVERIFY(server.isRegistered());
        Notifier::post(QStringLiteral("angekommen"));
        QTRY_COMPARE(server.bodies(), QStringList{QStringLiteral("angekommen")});
    }
};

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
