// The launcher's warning alert as the user sees it: a modal warning with the message and the
// reason as plain text and a single button, rendered offscreen and saved as a PNG.

#include "platform/alerts.h"

#include "support/messageboxwatch.h"

#include <QDir>
#include <QTest>

class TestLauncherAlerts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void warningIsModalPlainTextWithOneButton()
    {
        const QString message = QStringLiteral("„Build <b>x</b>“ konnte nicht gestartet werden");
        const QString reason = QStringLiteral("Ordner nicht gefunden:\n/home/u/<i>Projekte</i>");
        const std::unique_ptr<Alerts> alerts = Alerts::createDefault();

        MessageBoxWatch watch;
        alerts->warning(message, reason); // returns once the button is clicked

        QVERIFY(watch.seen);
        QCOMPARE(watch.labels, QStringList({message, reason}));
        QCOMPARE(watch.formats, QList<Qt::TextFormat>({Qt::PlainText, Qt::PlainText}));
        QCOMPARE(watch.buttons.size(), 1);
        QVERIFY(!watch.image.isNull());
        const QString artifacts = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath());
        QVERIFY(watch.image.save(artifacts + QStringLiteral("/launcher-alert.png")));
    }
};

QTEST_MAIN(TestLauncherAlerts)
#include "tst_launcher_alerts.moc"
