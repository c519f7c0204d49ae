// The port dialog as the user sees it on a real X server: a server started from a shell on a
// loopback port, the real lsof, ps and message box; the dialog saved as a PNG, its texts and
// buttons read back, then cancelled. And the alerts' questions: styles, answers, Escape.

#include "core/portcontrol.h"

#include "platform/alerts.h"
#include "support/loopbackserver.h"
#include "support/messageboxwatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

class TestPortDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogOfAServerStartedFromAShell()
    {
        const int port = unusedLoopbackPort();
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; true"),
                     QStringLiteral(PORTSERVER), QString::number(port), QStringLiteral("46"),
                     pidFile});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 10000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint32 pid = file.readAll().trimmed().toInt();

        MessageBoxWatch watch(QStringLiteral("Abbrechen"));
        const QFuture<void> done = PortControl::handleClick(port);
        const QDeadlineTimer deadline(30s);
        while (!done.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(done.isFinished());

        QVERIFY(watch.seen);
        QCOMPARE(watch.icon, QMessageBox::Warning);
        QCOMPARE(watch.labels.value(0),
                 QStringLiteral("Port %1: portserver (PID %2)").arg(port).arg(pid));
        QVERIFY2(watch.labels.value(1).contains(QStringLiteral("\n\nElternprozess: sh (PID ")),
                 qPrintable(watch.labels.value(1)));
        QCOMPARE(watch.buttons,
                 QStringList({QStringLiteral("Prozess beenden"), QStringLiteral("Seite öffnen"),
                              QStringLiteral("Abbrechen")}));
        const QString artifacts = qEnvironmentVariable("ZANDRIT_TEST_ARTIFACTS", QDir::tempPath());
        QVERIFY(watch.image.save(artifacts + QStringLiteral("/port-dialog.png")));

        // "Abbrechen" leaves the server running.
        QVERIFY(::kill(pid, 0) == 0);
        ::kill(pid, SIGKILL);
        shell.waitForFinished(5000);
    }

    void questionAnswers_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("click"); // empty: Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("critical, first button")
            << int(Alerts::Style::Critical) << "Hart beenden" << 0;
        QTest::newRow("warning, middle button")
            << int(Alerts::Style::Warning) << "Seite öffnen" << 1;
        QTest::newRow("Escape chooses the last") << int(Alerts::Style::Warning) << QString() << 2;
    }

    void questionAnswers()
    {
        QFETCH(int, style);
        QFETCH(QString, click);
        QFETCH(int, answer);
        const std::unique_ptr<Alerts> alerts = Alerts::createDefault();
        // An answer nobody offers: the watch then closes the box as Escape does.
        MessageBoxWatch watch(click.isEmpty() ? QStringLiteral("-") : click);
        const QStringList buttons{QStringLiteral("Hart beenden"), QStringLiteral("Seite öffnen"),
                                  QStringLiteral("Abbrechen")};
        QCOMPARE(alerts->ask(Alerts::Style(style), QStringLiteral("<b>Frage</b>"),
                             QStringLiteral("a < b"), buttons),
                 answer);
        QCOMPARE(watch.icon, style == int(Alerts::Style::Critical) ? QMessageBox::Critical
                                                                   : QMessageBox::Warning);
        QCOMPARE(watch.labels,
                 QStringList({QStringLiteral("<b>Frage</b>"), QStringLiteral("a < b")}));
        QCOMPARE(watch.formats, QList<Qt::TextFormat>({Qt::PlainText, Qt::PlainText}));
        QCOMPARE(watch.buttons, buttons);
    }
};

QTEST_MAIN(TestPortDialog)
#include "tst_portdialog.moc"
