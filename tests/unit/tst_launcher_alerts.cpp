// The launcher's warning alert as the user sees it: a modal warning with the message and the
// reason as plain text and a single button, rendered offscreen and saved as a PNG.

#include "platform/alerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestLauncherAlerts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void warningIsModalPlainTextWithOneButton()
    {
        const QString message = QStringLiteral("„Build <b>x</b>“ konnte nicht gestartet werden");
        const QString reason = QStringLiteral("Ordner nicht gefunden:\n/home/u/<i>Projekte</i>");
        const std::unique_ptr<Alerts> alerts = Alerts::createDefault();

        QMessageBox *seen = nullptr;
        QStringList labels;
        QList<Qt::TextFormat> formats;
        int buttons = 0;
        QImage image;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            seen = box;
            for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                const auto *label = box->findChild<QLabel *>(QLatin1String(name));
                labels << (label ? label->text() : QString());
                formats << (label ? label->textFormat() : Qt::AutoText);
            }
            buttons = box->buttons().size();
            image = box->grab().toImage();
            box->buttons().constFirst()->click();
        });
        poll.start();

        alerts->warning(message, reason); // returns once the button is clicked

        QVERIFY(seen);
        QCOMPARE(labels, QStringList({message, reason}));
        QCOMPARE(formats, QList<Qt::TextFormat>({Qt::PlainText, Qt::PlainText}));
        QCOMPARE(buttons, 1);
        QVERIFY(!image.isNull());
        const QString artifacts = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath());
        QVERIFY(image.save(artifacts + QStringLiteral("/launcher-alert.png")));
    }
};

QTEST_MAIN(TestLauncherAlerts)
#include "tst_launcher_alerts.moc"
