// The real `zandrit` program on a session bus: one running instance that later starts hand
// their URLs and files to, the file manager's request, the desktop entry reached through
// xdg-open, and running alone without a bus. A notification server in this process records
// what is posted; a stand-in terminal records what it is asked to run.

#include "buildsettings.h"
#include "support/fakenotificationserver.h"
#include "support/finishedrun.h"
#include "support/loggedprocess.h"
#include "support/standinterminal.h"
#include "support/testhome.h"
#include "support/zandritprogram.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

const QString entryId = QStringLiteral("7E57E57E-0000-4000-8000-00000000000A");
const QString noFiles = QStringLiteral("Keine Dateien oder Ordner übergeben.");

using ZandritProgram::program;

QString appId()
{
    return QString::fromLatin1(BuildSettings::appId);
}

using ZandritProgram::instanceRuns;

QJsonArray itemsOf(const QByteArray &storeFile)
{
    return QJsonDocument::fromJson(storeFile).object().value(QStringLiteral("items")).toArray();
}

} // namespace

class TestZandritProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the desktop lane's bus");
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
        QVERIFY(m_notifications.isRegistered());

        QJsonObject entry;
        entry.insert(QStringLiteral("id"), entryId);
        entry.insert(QStringLiteral("name"), QStringLiteral("Dienst"));
        entry.insert(QStringLiteral("kind"), QStringLiteral("terminal"));
        entry.insert(QStringLiteral("command"), QStringLiteral("echo zandrit-e2e"));
        entry.insert(QStringLiteral("terminalAppPath"), m_terminal.path());
        QJsonObject store;
        store.insert(QStringLiteral("version"), 2);
        store.insert(QStringLiteral("groups"), QJsonArray());
        store.insert(QStringLiteral("items"), QJsonArray{entry});
        TestHome::writeFile(storePath(), QJsonDocument(store).toJson());

        QVERIFY(!instanceRuns());
        m_first.start(program(), {});
        QVERIFY(m_first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(instanceRuns(), 20000);
    }

    void cleanupTestCase() { m_first.stop(); }

    void runUrlFromSecondStart()
    {
        const FinishedRun second =
            FinishedRun::of(program(), {QStringLiteral("zandrit://run/") + entryId});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.err, QString());
        QTRY_COMPARE(m_terminal.launches().size(), 1);

        const QStringList args = StandInTerminal::argumentsOf(m_terminal.launches().first());
        QCOMPARE(args.size(), 4);
        QCOMPARE(args.mid(0, 3), (QStringList{QStringLiteral("-T"), QStringLiteral("Dienst"),
                                              QStringLiteral("-e")}));
        QVERIFY2(args.last().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")
                                        + QStringLiteral("/Zandrit/"))
                     && args.last().endsWith(QStringLiteral(".command")),
                 qPrintable(args.last()));
        QVERIFY(TestHome::readFile(m_terminal.launches().first() + QStringLiteral("/script"))
                    .contains("echo zandrit-e2e"));
        QVERIFY(firstLog().contains(QStringLiteral("Zandrit: URL empfangen: zandrit://run/")
                                    + entryId));
        QVERIFY(m_notifications.calls.isEmpty());
    }

    // A later start that only hands over sets up nothing graphical before it knows that it is
    // a later one: without a display, or with a platform plugin that does not exist, a
    // graphical start would end at once.
    void secondStartSetsUpNoGui_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::newRow("no display") << QStringLiteral("xcb") << QString();
        QTest::newRow("no such platform plugin")
            << QStringLiteral("no-such-platform") << qEnvironmentVariable("DISPLAY");
    }

    void secondStartSetsUpNoGui()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
        const qsizetype launchesBefore = m_terminal.launches().size();

        const FinishedRun second = FinishedRun::of(
            program(), {QStringLiteral("zandrit://run/") + entryId}, environment, 20000);
        QCOMPARE(second.err, QString());
        QCOMPARE(second.exitCode, 0);
        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
    }

    // Both files become entries (one notification with the count) before the entry launches.
    void filesAndRunInOneCall()
    {
        const QString a = QDir::homePath() + QStringLiteral("/files/Notizen.txt");
        const QString b = QDir::homePath() + QStringLiteral("/files/Projekt");
        TestHome::writeFile(a, "x");
        QDir().mkpath(b);
        const qsizetype launchesBefore = m_terminal.launches().size();

        const FinishedRun second =
            FinishedRun::of(program(), {a, QStringLiteral("file://") + b,
                                        QStringLiteral("zandrit://run/") + entryId});
        QCOMPARE(second.exitCode, 0);

        QTRY_COMPARE(m_notifications.bodies(),
                     QStringList{QStringLiteral("2 Einträge hinzugefügt.")});
        QCOMPARE(m_notifications.calls.first().summary, QStringLiteral("Zandrit"));
        QCOMPARE(m_notifications.calls.first().appName, QStringLiteral("Zandrit"));
        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
        // The store the terminal saw already held both new entries.
        const QJsonArray seen =
            itemsOf(TestHome::readFile(m_terminal.launches().last() + QStringLiteral("/store")));
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1).toObject().value(QStringLiteral("filePath")).toString(), a);
        QCOMPARE(seen.at(2).toObject().value(QStringLiteral("filePath")).toString(), b);
    }

    void servicesRequestWithoutFiles()
    {
        const qsizetype notificationsBefore = m_notifications.calls.size();

        const FinishedRun cli = FinishedRun::of(program(), {QStringLiteral("--add")});
        QCOMPARE(cli.exitCode, 1);
        QVERIFY2(cli.err.contains(noFiles), qPrintable(cli.err));

        const QList<QStringList> requests = {QStringList(),
                                             QStringList{QStringLiteral("https://example.org/")}};
        for (const QStringList &urls : requests) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                appId(), QLatin1Char('/') + appId().replace(QLatin1Char('.'), QLatin1Char('/')),
                appId(), QStringLiteral("AddToZandrit"));
            call << urls << QStringLiteral("user data");
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
            QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
            QCOMPARE(reply.errorName(), appId() + QStringLiteral(".Error.Refused"));
            QCOMPARE(reply.errorMessage(), noFiles);
        }
        QTest::qWait(200);
        QCOMPARE(m_notifications.calls.size(), notificationsBefore);
        QCOMPARE(itemsOf(TestHome::readFile(storePath())).size(), 3);
    }

    void servicesRequestWithFiles()
    {
        const QString c = QDir::homePath() + QStringLiteral("/files/Skizze.png");
        TestHome::writeFile(c, "x");
        const FinishedRun cli = FinishedRun::of(program(), {QStringLiteral("--add"), c});
        QCOMPARE(cli.exitCode, 0);
        QTRY_COMPARE(m_notifications.bodies().last(), QStringLiteral("„Skizze.png“ hinzugefügt."));
        QCOMPARE(itemsOf(TestHome::readFile(storePath())).size(), 4);

        // The same file again adds nothing and says so.
        QCOMPARE(FinishedRun::of(program(), {QStringLiteral("--add"), c}).exitCode, 0);
        QTRY_COMPARE(m_notifications.bodies().last(),
                     QStringLiteral("Bereits vorhanden, nichts hinzugefügt."));
        QCOMPARE(itemsOf(TestHome::readFile(storePath())).size(), 4);
    }

    // Untrusted URLs only write their log line; a good URL sent afterwards shows that the bad
    // ones were handled and launched nothing.
    void badUrlsOnlyLog()
    {
        const qsizetype launchesBefore = m_terminal.launches().size();
        const qsizetype notificationsBefore = m_notifications.calls.size();
        const QStringList bad = {
            QStringLiteral("zandrit://run/not-a-uuid"),
            QStringLiteral("zandrit://run/00000000-0000-4000-8000-000000000000"),
            QStringLiteral("zandrit://run/%25s%25n%25x"),
            QStringLiteral("zandrit://open/port/%2B%2B1"),
            QStringLiteral("zandrit://open/host/7"),
            QStringLiteral("zandrit://nowhere/") + entryId,
            QStringLiteral("zandrit://run/") + QString(20000, QLatin1Char('9')),
        };
        const FinishedRun second = FinishedRun::of(program(), bad);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(FinishedRun::of(program(), {QStringLiteral("zandrit://run/") + entryId}).exitCode,
                 0);

        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
        for (const QString &url : bad)
            QVERIFY2(firstLog().contains(QStringLiteral("Zandrit: URL empfangen: ") + url
                                         + QLatin1Char('\n')),
                     qPrintable(url.left(80)));
        QCOMPARE(m_notifications.calls.size(), notificationsBefore);
        QCOMPARE(m_first.state(), QProcess::Running);
    }

    // A URL reaches the router as it was typed, through the command line and the hand-over on
    // the bus: other spellings of the scheme or host launch nothing, an encoded slash does not
    // split the path, and the log line shows the text unchanged.
    void urlsArriveAsTyped()
    {
        const qsizetype launchesBefore = m_terminal.launches().size();
        const QString otherScheme = QStringLiteral("ZANDRIT://run/") + entryId;
        const QStringList logged = {
            QStringLiteral("zandrit://RUN/") + entryId,
            QStringLiteral("zandrit://\uFF52\uFF55\uFF4E/") + entryId,
            QStringLiteral("zandrit://r%75n/") + entryId,
            QStringLiteral("zandrit://run/x%2F") + entryId,
            QStringLiteral("zandrit://open/x?group=%zz&x=%41"),
        };
        QCOMPARE(FinishedRun::of(program(), QStringList{otherScheme} + logged).exitCode, 0);
        const QString good = QStringLiteral("zandrit://run/") + entryId + QStringLiteral("#typed");
        QCOMPARE(FinishedRun::of(program(), {good}).exitCode, 0);

        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
        QString expected;
        for (const QString &url : logged + QStringList{good})
            expected += QStringLiteral("Zandrit: URL empfangen: ") + url + QLatin1Char('\n');
        QVERIFY2(firstLog().contains(expected), qPrintable(firstLog().right(2000)));
        QVERIFY(!firstLog().contains(otherScheme));
    }

    // After the set-up script has installed the desktop entry, xdg-open hands URLs of the
    // scheme to the running instance.
    void xdgOpenReachesTheInstance()
    {
        const QString source = QStringLiteral(ZANDRIT_TEST_TOOLS) + QStringLiteral("/../..");
        const QString prefix = QDir::homePath() + QStringLiteral("/prefix");
        const FinishedRun install = FinishedRun::of(
            QStringLiteral("/bin/sh"), {source + QStringLiteral("/scripts/install-user"),
                                        qEnvironmentVariable("ZANDRIT_BINARY_DIR"), prefix});
        QVERIFY2(install.exitCode == 0, qPrintable(install.err));
        const QString entry = qEnvironmentVariable("XDG_DATA_HOME")
                              + QStringLiteral("/applications/") + appId()
                              + QStringLiteral(".desktop");
        QVERIFY(TestHome::readFile(entry).contains("Exec=" + QFile::encodeName(prefix)
                                                   + "/bin/zandrit %U"));
        QVERIFY(TestHome::readFile(entry).contains("x-scheme-handler/zandrit;"));
        const FinishedRun query = FinishedRun::of(
            QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                         QStringLiteral("x-scheme-handler/zandrit")});
        QCOMPARE(query.out.trimmed(), appId() + QStringLiteral(".desktop"));

        const qsizetype launchesBefore = m_terminal.launches().size();
        const QString url =
            QStringLiteral("zandrit://run/") + entryId + QStringLiteral("?via=xdg-open");
        const FinishedRun opened = FinishedRun::of(QStringLiteral("xdg-open"), {url});
        QVERIFY2(opened.exitCode == 0, qPrintable(opened.err));
        QTRY_VERIFY(firstLog().contains(QStringLiteral("Zandrit: URL empfangen: ") + url));
        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
    }

    // The running instance's socket has gone (as when a cleaner empties the temporary folder):
    // a later start then hands its request over the session bus, to the instance that holds
    // its store, and the file manager's request reaches the instance the same way.
    void socketGoneHandsOverOnBus()
    {
        const QList<QByteArray> record =
            TestHome::readFile(storePath() + QStringLiteral(".lock")).split('\n');
        QVERIFY(record.size() >= 2);
        const QString socket = QFile::decodeName(record.at(1));
        QVERIFY2(QFile::exists(socket), qPrintable(socket));
        const QString aside = socket + QStringLiteral(".aside");
        QVERIFY(QFile::rename(socket, aside));

        const qsizetype launchesBefore = m_terminal.launches().size();
        const QString url =
            QStringLiteral("zandrit://run/") + entryId + QStringLiteral("?via=bus-instead");
        const FinishedRun second = FinishedRun::of(program(), {url});
        const QString file = QDir::homePath() + QStringLiteral("/files/Ohne-Socket.txt");
        TestHome::writeFile(file, "x");
        const FinishedRun add = FinishedRun::of(program(), {QStringLiteral("--add"), file});
        const FinishedRun empty = FinishedRun::of(program(), {QStringLiteral("--add")});
        QVERIFY(QFile::rename(aside, socket));

        QCOMPARE(second.err, QString());
        QCOMPARE(second.exitCode, 0);
        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
        QVERIFY(firstLog().contains(QStringLiteral("Zandrit: URL empfangen: ") + url));
        QCOMPARE(add.err, QString());
        QCOMPARE(add.exitCode, 0);
        QTRY_VERIFY(itemsOf(TestHome::readFile(storePath()))
                        .last()
                        .toObject()
                        .value(QStringLiteral("filePath"))
                    == file);
        QCOMPARE(empty.exitCode, 1);
        QCOMPARE(empty.err, QStringLiteral("zandrit: ") + noFiles + QLatin1Char('\n'));
    }

    // A bus name whose owner does not answer: the later start says so and fails.
    void handOverFailure()
    {
        m_first.terminate();
        QVERIFY(m_first.waitForFinished(10000));
        QTRY_VERIFY(!instanceRuns());

        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerService(appId()));
        const FinishedRun second = FinishedRun::of(program(), {QStringLiteral("zandrit://all")});
        const FinishedRun request =
            FinishedRun::of(program(), {QStringLiteral("--add"), QDir::homePath()});
        bus.unregisterService(appId());

        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains(QStringLiteral("Zandrit läuft bereits")),
                 qPrintable(second.err));
        QCOMPARE(request.exitCode, 1);
        QVERIFY(!request.err.isEmpty());
    }

    // Without a session bus Zandrit still runs, and says so once; its own arguments are
    // handled after start-up.
    void runsAloneWithoutBus()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + QDir::homePath()
                               + QStringLiteral("/no-bus"));
        const qsizetype launchesBefore = m_terminal.launches().size();
        const QString url =
            QStringLiteral("zandrit://run/") + entryId + QStringLiteral("?via=arguments");
        QProcess alone;
        alone.setProcessEnvironment(environment);
        alone.start(program(), {url});
        QVERIFY(alone.waitForStarted());
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += alone.readAllStandardError()).contains("Zandrit: Kein Sitzungsbus"), 20000);
        QTest::qWait(500);
        log += alone.readAllStandardError();
        QCOMPARE(log.count("Zandrit: Kein Sitzungsbus"), 1);
        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
        log += alone.readAllStandardError();
        QVERIFY(log.contains("Zandrit: URL empfangen: " + url.toUtf8()));
        QCOMPARE(alone.state(), QProcess::Running);
        alone.terminate();
        QVERIFY(alone.waitForFinished(10000));
    }

private:
    static QString storePath()
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Zandrit/items.json");
    }

    // Everything the first instance has written to stderr so far.
    QString firstLog() { return QString::fromUtf8(m_first.log()); }

    FakeNotificationServer m_notifications;
    StandInTerminal m_terminal{QDir::homePath() + QStringLiteral("/bin/xterm"),
                               QDir::homePath() + QStringLiteral("/records"), storePath()};
    LoggedProcess m_first;
};

QTEST_GUILESS_MAIN(TestZandritProcess)
#include "tst_zandritprocess.moc"
