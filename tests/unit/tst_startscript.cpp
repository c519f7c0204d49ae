// scripts/start, which `make run` calls, with stand-ins for the two programs: the widget host
// stand-in ends at once, and the Zandrit stand-in (which, like Zandrit, never waits for children
// it did not start) reports its children and the environment it was given. In a desktop session
// and without any display (a virtual display and a bus of the script's own).

#include "support/finishedrun.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString script()
{
    return QStringLiteral(ZANDRIT_TEST_TOOLS) + QStringLiteral("/../../scripts/start");
}

} // namespace

class TestStartScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widgetHostLeavesNoZombie_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("desktop session") << QStringLiteral(":0");
        QTest::newRow("no display") << QString();
    }

    void widgetHostLeavesNoZombie()
    {
        QFETCH(QString, display);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString zandrit = bin.path() + QStringLiteral("/zandrit");
        TestHome::writeProgram(bin.path() + QStringLiteral("/zandrit-widget"),
                               "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/widget.pid\"\n");
        // Stands in for Zandrit: reports its children and its environment (see the fixture).
        QVERIFY(QFile::copy(QStringLiteral(ZANDRIT_FIXTURES) + QStringLiteral("/start/zandrit"),
                            zandrit));
        QFile::setPermissions(zandrit, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);

        const FinishedRun run =
            FinishedRun::of(QStringLiteral("/bin/sh"), {script(), zandrit}, environment, 60000);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QString report =
            QString::fromUtf8(TestHome::readFile(bin.path() + QStringLiteral("/report")));
        QVERIFY2(!TestHome::readFile(bin.path() + QStringLiteral("/widget.pid")).isEmpty(),
                 "the widget host was started");
        QVERIFY2(report.startsWith(QStringLiteral("children: \n")), qPrintable(report));

        if (display.isEmpty()) {
            // The script says how another terminal reaches the display and the bus it made.
            const QStringList lines = report.split(QLatin1Char('\n'));
            const QString shownDisplay = lines.at(1).mid(8);
            const QString bus = lines.at(2).mid(25);
            QVERIFY2(shownDisplay.startsWith(QLatin1Char(':')) && !bus.isEmpty(),
                     qPrintable(report));
            QVERIFY2(run.out.contains(QStringLiteral("  export DISPLAY=%1 "
                                                     "DBUS_SESSION_BUS_ADDRESS='%2'\n")
                                          .arg(shownDisplay, bus)),
                     qPrintable(run.out));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartScript)
#include "tst_startscript.moc"
