// The widget host program where there is no session bus (and no display: offscreen). It still
// runs: it places its first widget and keeps running on its own timer. It answers --help and
// --version without any display, says what it does not understand, and where no display can be
// reached ends with a sentence and status 3 instead of Qt's abort.

#include "buildsettings.h"
#include "support/finishedrun.h"
#include "support/testhome.h"
#include "widget/placements.h"

#include <QProcess>
#include <QTest>

class TestWidgetHostProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsWithoutSessionBus()
    {
        TestHome home;
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        QProcess host;
        host.start(QStringLiteral(ZANDRIT_WIDGET_BINARY), {});
        QVERIFY(host.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(Placements().load().size(), 1, 10000);
        QCOMPARE(Placements().load().first().family, WidgetFamily::Large);
        QVERIFY(!host.waitForFinished(500));
        QCOMPARE(host.state(), QProcess::Running);
        host.terminate();
        QVERIFY(host.waitForFinished(5000));
        QVERIFY2(!host.readAllStandardError().contains("läuft bereits"), "no bus is no rival");
    }

    // Answered by any start before anything is set up: no display, no bus, nothing placed.
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // how standard output begins
        QTest::addColumn<QString>("err");
        const QString usage = QStringLiteral("Aufruf: zandrit-widget [--help|--version]\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
        QTest::newRow("-h after a Qt option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("-h")}
            << 0 << usage << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("Zandrit-Widget %1 (Build %2)\n")
                                          .arg(QLatin1String(BuildSettings::version),
                                               QLatin1String(BuildSettings::buildNumber))
                                   << QString();
        QTest::newRow("an unknown option")
            << QStringList{QStringLiteral("--widgets")} << 2 << QString()
            << QStringLiteral("Unbekannte Option: --widgets\n") + usage;
        QTest::newRow("an argument")
            << QStringList{QStringLiteral("zandrit://all")} << 2 << QString()
            << QStringLiteral("Unerwartetes Argument: zandrit://all\n") + usage;
    }

    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TestHome home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const FinishedRun run =
            FinishedRun::of(QStringLiteral(ZANDRIT_WIDGET_BINARY), arguments, environment, 20000);
        QCOMPARE(run.exitCode, status);
        QCOMPARE(run.err, err);
        // The help goes on below its first line.
        QVERIFY2(run.out.startsWith(out), qPrintable(run.out));
        if (out.isEmpty())
            QCOMPARE(run.out, QString());
        QVERIFY(Placements().load().isEmpty());
    }

    // A start that would show the widgets, where no display can be reached, ends with a
    // sentence and its own status instead of Qt's plugin abort.
    void noDisplayEndsWithSentence_data()
    {
        QTest::addColumn<QString>("platform"); // empty: Qt's default
        QTest::addColumn<QString>("display");  // empty: none
        QTest::addColumn<QString>("sentence");
        QTest::newRow("no display at all")
            << QString() << QString()
            << QStringLiteral("zandrit-widget: Keine grafische Sitzung gefunden (DISPLAY und "
                              "WAYLAND_DISPLAY sind leer): zandrit-widget braucht eine "
                              "Desktop-Sitzung für seine Widgets.\n");
        QTest::newRow("a display that does not answer")
            << QStringLiteral("xcb") << QStringLiteral(":877")
            << QStringLiteral("zandrit-widget: Die grafische Sitzung ist nicht erreichbar "
                              "(DISPLAY=„:877“, WAYLAND_DISPLAY=„“): zandrit-widget braucht "
                              "eine Desktop-Sitzung für seine Widgets.\n");
    }

    void noDisplayEndsWithSentence()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, sentence);
        TestHome home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        const FinishedRun run =
            FinishedRun::of(QStringLiteral(ZANDRIT_WIDGET_BINARY), {}, environment, 20000);
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, sentence);
    }
};

QTEST_GUILESS_MAIN(TestWidgetHostProgram)
#include "tst_widget_host_program.moc"
