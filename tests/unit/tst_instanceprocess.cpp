// The real `zandrit` where no session bus reaches it (and no display: offscreen). One instance
// runs per store: later starts hand their URLs and files over the store's socket without setting
// up anything graphical, and end, whatever the length of the runtime folder's path, whoever
// made the usual socket folder first, however many come at once, and while the instance shows a
// launch's alert; a killed instance leaves nothing that blocks the next one; another user's
// process is refused. And the answers that need no display at all.

#include "buildsettings.h"
#include "platform/linux/handover.h"
#include "support/finishedrun.h"
#include "support/loggedprocess.h"
#include "support/socketconnect.h"
#include "support/standinterminal.h"
#include "support/testhome.h"
#include "support/zandritprogram.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

const QString entryId = QStringLiteral("7E57E57E-0000-4000-8000-00000000000B");
// An entry whose "terminal" keeps running after Zandrit has gone.
const QString lingeringId = QStringLiteral("7E57E57E-0000-4000-8000-00000000000C");
const QByteArray handOverLine = "erreichen Zandrit über ";

using ZandritProgram::program;

QString storePath()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Zandrit/items.json");
}

// An environment in which any graphical start would end at once.
QProcessEnvironment withoutGui()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    return environment;
}

QJsonObject terminalEntry(const QString &id, const QString &name, const QString &terminal)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("name"), name);
    entry.insert(QStringLiteral("kind"), QStringLiteral("terminal"));
    entry.insert(QStringLiteral("command"), QStringLiteral("true"));
    entry.insert(QStringLiteral("terminalAppPath"), terminal);
    return entry;
}

QJsonArray itemsOf(const QByteArray &storeFile)
{
    return QJsonDocument::fromJson(storeFile).object().value(QStringLiteral("items")).toArray();
}

// A store of its own at `dataHome` with `items`, for an instance of its own.
QString writeStore(const QString &dataHome, const QJsonArray &items)
{
    const QString store = dataHome + QStringLiteral("/Zandrit/items.json");
    QJsonObject content;
    content.insert(QStringLiteral("version"), 2);
    content.insert(QStringLiteral("groups"), QJsonArray());
    content.insert(QStringLiteral("items"), items);
    TestHome::writeFile(store, QJsonDocument(content).toJson());
    return store;
}

// The file paths of the entries in the store file at `store`.
QStringList filesIn(const QString &store)
{
    QStringList paths;
    for (const QJsonValue &item : itemsOf(TestHome::readFile(store)))
        paths << item.toObject().value(QStringLiteral("filePath")).toString();
    return paths;
}

// The hand-over socket named in the running instance's log line.
QString socketIn(const QByteArray &log)
{
    const qsizetype start = log.indexOf(handOverLine) + handOverLine.size();
    return QFile::decodeName(log.mid(start, log.indexOf('\n', start) - start));
}

} // namespace

class TestInstanceProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "runs without a bus");
        QVERIFY(QFile::exists(program()));
        // The lingering terminal notes its process id, then keeps running.
        TestHome::writeProgram(lingeringTerminal(), "#!/bin/sh\necho $$ > '"
                                                        + QFile::encodeName(lingeringPidFile())
                                                        + "'\nexec sleep 60\n");
        QJsonObject store;
        store.insert(QStringLiteral("version"), 2);
        store.insert(QStringLiteral("groups"), QJsonArray());
        store.insert(
            QStringLiteral("items"),
            QJsonArray{terminalEntry(entryId, QStringLiteral("Dienst"), m_terminal.path()),
                       terminalEntry(lingeringId, QStringLiteral("Bleibt"), lingeringTerminal())});
        TestHome::writeFile(storePath(), QJsonDocument(store).toJson());
    }

    void cleanupTestCase()
    {
        m_first.stop();
        const qint64 lingering = TestHome::readFile(lingeringPidFile()).trimmed().toLongLong();
        if (lingering > 0)
            ::kill(pid_t(lingering), SIGKILL);
    }

    // Answered on standard output by any start, with no display and no instance.
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("start");
        QTest::newRow("--help") << QStringLiteral("--help")
                                << QStringLiteral("Aufruf: zandrit [--add] [--] [URL|Pfad]...\n");
        QTest::newRow("--version") << QStringLiteral("--version")
                                   << QStringLiteral("Zandrit %1 (Build %2)\n")
                                          .arg(QLatin1String(BuildSettings::version),
                                               QLatin1String(BuildSettings::buildNumber));
    }

    void answersWithoutDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, start);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        const FinishedRun run = FinishedRun::of(program(), {option}, environment, 20000);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(start), qPrintable(run.out));
    }

    // A start that would become the running instance, where no display can be reached, ends
    // with a sentence and its own status instead of Qt's plugin abort.
    void noDisplayEndsWithSentence_data()
    {
        QTest::addColumn<QString>("platform"); // empty: Qt's default
        QTest::addColumn<QString>("display");  // empty: none
        QTest::addColumn<QString>("sentence");
        QTest::newRow("no display at all")
            << QString() << QString()
            << QStringLiteral("zandrit: Keine grafische Sitzung gefunden (DISPLAY und "
                              "WAYLAND_DISPLAY sind leer)");
        QTest::newRow("a display that does not answer")
            << QStringLiteral("xcb") << QStringLiteral(":877")
            << QStringLiteral("zandrit: Die grafische Sitzung ist nicht erreichbar "
                              "(DISPLAY=„:877“, WAYLAND_DISPLAY=„“)");
    }

    void noDisplayEndsWithSentence()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, sentence);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);

        const FinishedRun run = FinishedRun::of(program(), {}, environment, 20000);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.startsWith(sentence), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("plugin")), qPrintable(run.err));
    }

    // Installed (cmake --install), `zandrit` finds the application module in its folder beside
    // the programs' and runs it: with no display that ends in the application's own sentence. A
    // program without the module says so and fails.
    void installedProgramLoadsTheApplication()
    {
        const QString prefix = QDir::homePath() + QStringLiteral("/installed");
        const FinishedRun install =
            FinishedRun::of(QStringLiteral("cmake"), {QStringLiteral("--install"),
                                                      qEnvironmentVariable("ZANDRIT_BINARY_DIR"),
                                                      QStringLiteral("--prefix"), prefix});
        QVERIFY2(install.exitCode == 0, qPrintable(install.err));
        const QString installed = prefix + QStringLiteral("/bin/zandrit");
        // The git module, which the application loads with its first git status, lies beside
        // the application module.
        const QString gitModule =
            QDir::cleanPath(prefix + QStringLiteral("/bin/")
                            + QLatin1String(BuildSettings::moduleFolderFromPrograms)
                            + QStringLiteral("/zandrit-git.so"));
        void *git = ::dlopen(QFile::encodeName(gitModule).constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(git, ::dlerror());
        QVERIFY(::dlsym(git, "zandritGitStatusListing"));
        const QString alone = QDir::homePath() + QStringLiteral("/alone/zandrit");
        QVERIFY(QDir().mkpath(QFileInfo(alone).absolutePath()));
        QVERIFY(QFile::copy(installed, alone));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A store of its own, which no running instance holds.
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           QDir::homePath() + QStringLiteral("/installed-data"));

        const FinishedRun run = FinishedRun::of(installed, {}, environment, 20000);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.startsWith(QStringLiteral("zandrit: Keine grafische Sitzung gefunden")),
                 qPrintable(run.err));

        const FinishedRun missing = FinishedRun::of(alone, {}, environment, 20000);
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.startsWith(QStringLiteral("zandrit: ")), qPrintable(missing.err));
        QVERIFY2(missing.err.contains(QStringLiteral("zandrit-app.so")), qPrintable(missing.err));
        QCOMPARE(missing.err.count(QLatin1Char('\n')), 1);
    }

    // The scene of a machine without a bus: one running instance, and a later start from
    // another terminal that hands a run URL and a file over and ends, without any GUI.
    void laterStartHandsOverWithoutBus()
    {
        QVERIFY2(startFirst(), m_first.log().constData());
        const QString note = QDir::homePath() + QStringLiteral("/Notizen.txt");
        TestHome::writeFile(note, "x");

        const FinishedRun second = FinishedRun::of(
            program(), {note, QStringLiteral("zandrit://run/") + entryId}, withoutGui(), 20000);
        QCOMPARE(second.err, QString());
        QCOMPARE(second.exitCode, 0);

        QTRY_COMPARE(m_terminal.launches().size(), 1);
        // The running instance added the file before it launched the entry.
        const QJsonArray seen =
            itemsOf(TestHome::readFile(m_terminal.launches().first() + QStringLiteral("/store")));
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(2).toObject().value(QStringLiteral("filePath")).toString(), note);
        QVERIFY(
            m_first.log().contains("Zandrit: URL empfangen: zandrit://run/" + entryId.toUtf8()));
        QCOMPARE(m_first.log().count("Zandrit: Kein Sitzungsbus"), 1);
        QCOMPARE(m_first.state(), QProcess::Running);
    }

    // A later start loads no library beyond Qt Core's (the dynamic loader lists each it loads).
    void laterStartLoadsOnlyQtCore()
    {
        QProcessEnvironment environment = withoutGui();
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        const FinishedRun later =
            FinishedRun::of(program(), {QStringLiteral("zandrit://all")}, environment, 20000);
        QCOMPARE(later.exitCode, 0);
        QVERIFY2(later.err.contains(QStringLiteral("libQt6Core.so")), "the loader's list");
        for (const char *library : {"libQt6Gui", "libQt6Widgets", "libQt6DBus", "libxcb.so",
                                    "libfontconfig", "libgio-2.0"})
            QVERIFY2(!later.err.contains(QLatin1String(library)), library);
    }

    // The file manager's action, without the bus: the running instance's answer reaches the
    // later start.
    void addRequestWithoutBus()
    {
        const FinishedRun empty =
            FinishedRun::of(program(), {QStringLiteral("--add")}, withoutGui());
        QCOMPARE(empty.exitCode, 1);
        QCOMPARE(empty.err, QStringLiteral("zandrit: Keine Dateien oder Ordner übergeben.\n"));

        const QString folder = QDir::homePath() + QStringLiteral("/Projekt");
        QDir().mkpath(folder);
        const FinishedRun add =
            FinishedRun::of(program(), {QStringLiteral("--add"), folder}, withoutGui());
        QCOMPARE(add.err, QString());
        QCOMPARE(add.exitCode, 0);
        const QJsonArray items = itemsOf(TestHome::readFile(storePath()));
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(3).toObject().value(QStringLiteral("filePath")).toString(), folder);
    }

    // Several starts at the same moment on a store whose last instance was killed (its record
    // still in the lock file): one becomes the running instance, every other hands its run URL
    // to it and ends, and each URL launches the entry once.
    void simultaneousStartsMakeOneInstance()
    {
        const QString dataHome = QDir::homePath() + QStringLiteral("/race-data");
        const QString store = dataHome + QStringLiteral("/Zandrit/items.json");
        const StandInTerminal terminal(QDir::homePath() + QStringLiteral("/bin/race-terminal"),
                                       QDir::homePath() + QStringLiteral("/race-records"), store);
        QJsonObject content;
        content.insert(QStringLiteral("version"), 2);
        content.insert(QStringLiteral("groups"), QJsonArray());
        content.insert(
            QStringLiteral("items"),
            QJsonArray{terminalEntry(entryId, QStringLiteral("Dienst"), terminal.path())});
        TestHome::writeFile(store, QJsonDocument(content).toJson());
        TestHome::writeFile(store + QStringLiteral(".lock"),
                            "999999\n" + QFile::encodeName(QDir::homePath()) + "/ended.socket\n");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        constexpr int starts = 6;
        std::vector<std::unique_ptr<LoggedProcess>> processes;
        for (int i = 0; i < starts; ++i) {
            processes.push_back(std::make_unique<LoggedProcess>());
            processes.back()->setProcessEnvironment(environment);
        }
        for (const auto &process : processes)
            process->start(program(), {QStringLiteral("zandrit://run/") + entryId});

        QTRY_COMPARE_WITH_TIMEOUT(terminal.launches().size(), starts, 30000);
        int running = 0;
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning && !process->waitForFinished(3000)) {
                ++running;
                QVERIFY2(process->log().contains(handOverLine), process->log().constData());
                continue;
            }
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     process->log().constData());
        }
        QCOMPARE(running, 1);
    }

    // Killed while a program it started still runs: the next start becomes the running
    // instance (nothing inherited the lock or the socket), replaces the socket left behind, and
    // takes the later starts.
    void killedInstanceLeavesNoLock()
    {
        const QString socket = socketIn(m_first.log());
        QCOMPARE(FinishedRun::of(program(), {QStringLiteral("zandrit://run/") + lingeringId},
                                 withoutGui())
                     .exitCode,
                 0);
        QTRY_VERIFY(!TestHome::readFile(lingeringPidFile()).isEmpty());

        ::kill(pid_t(m_first.processId()), SIGKILL);
        QVERIFY(m_first.waitForFinished(10000));
        QVERIFY(QFile::exists(socket));

        m_first.clearLog();
        QVERIFY2(startFirst(), m_first.log().constData());
        QCOMPARE(socketIn(m_first.log()), socket);
        const qsizetype launchesBefore = m_terminal.launches().size();
        const FinishedRun second = FinishedRun::of(
            program(), {QStringLiteral("zandrit://run/") + entryId}, withoutGui(), 20000);
        QCOMPARE(second.err, QString());
        QCOMPARE(second.exitCode, 0);
        QTRY_COMPARE(m_terminal.launches().size(), launchesBefore + 1);
        QVERIFY(
            m_first.log().contains("Zandrit: URL empfangen: zandrit://run/" + entryId.toUtf8()));
    }

    // Only the same user may hand over: an instance of another user refuses this process (as
    // root it can reach the other user's socket), and a later start does not send its request
    // to a socket of another user.
    void anotherUserIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run an instance as another user");
        const uid_t nobody = 65534;
        QTemporaryDir root(QStringLiteral("/tmp/zandrit-otheruser-XXXXXX"));
        QVERIFY(root.isValid());
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR", "TMPDIR"}) {
            const QString folder = root.path() + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(folder).constData(), nobody, nobody) == 0);
            environment.insert(QLatin1String(name), folder);
        }
        LoggedProcess other;
        other.setProcessEnvironment(environment);
        other.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=%1").arg(nobody),
                     QStringLiteral("--regid=%1").arg(nobody), QStringLiteral("--clear-groups"),
                     QStringLiteral("--"), program()});
        QVERIFY2(other.waitForLog(handOverLine), other.log().constData());
        const QString socket = socketIn(other.log());

        const int fd = connectToSocket(socket);
        QVERIFY(fd >= 0);
        const QByteArray request = HandOver::encodeRequest(SingleInstance::Request::Open,
                                                           {QStringLiteral("zandrit://all")});
        // The instance may close the connection before the request has even been sent.
        const ssize_t sent = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        const int sendError = errno;
        QVERIFY2(sent == ssize_t(request.size())
                     || (sent < 0 && (sendError == EPIPE || sendError == ECONNRESET)),
                 qPrintable(QStringLiteral("send: %1, errno %2").arg(sent).arg(sendError)));
        pollfd entry{fd, POLLIN, 0};
        QCOMPARE(::poll(&entry, 1, 10000), 1);
        char answer[64];
        QVERIFY(::recv(fd, answer, sizeof answer, 0) <= 0); // closed unanswered
        ::close(fd);
        QVERIFY2(other.waitForLog("Zandrit: Übergabe eines anderen Benutzers abgewiesen (uid 0)"),
                 other.log().constData());
        QVERIFY(!other.log().contains("URL empfangen"));

        const QString error = HandOver::send(socket, SingleInstance::Request::Open, {});
        QVERIFY2(error.endsWith(QStringLiteral("gehört einem anderen Benutzer")),
                 qPrintable(error));
    }

    // A runtime folder whose path is 200 characters long (far more than a socket address
    // holds): the instance still takes later starts there, a run URL and a file.
    void longRuntimeFolder()
    {
        // 200 characters, or more where the test's home alone is nearly that long.
        QString runtime = QDir::homePath() + QStringLiteral("/runtime-");
        runtime += QString(std::max(200 - runtime.size(), qsizetype(10)), QLatin1Char('r'));
        QVERIFY(runtime.size() >= 200);
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        const QString dataHome = QDir::homePath() + QStringLiteral("/long-data");
        const QString store = dataHome + QStringLiteral("/Zandrit/items.json");
        const StandInTerminal terminal(QDir::homePath() + QStringLiteral("/bin/long-terminal"),
                                       QDir::homePath() + QStringLiteral("/long-records"), store);
        writeStore(dataHome, {terminalEntry(entryId, QStringLiteral("Dienst"), terminal.path())});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);

        LoggedProcess first;
        first.setProcessEnvironment(environment);
        first.start(program(), {});
        QVERIFY2(first.waitForLog(handOverLine), first.log().constData());
        QVERIFY2(socketIn(first.log()).startsWith(runtime + QStringLiteral("/Zandrit/")),
                 first.log().constData());

        const QString note = QDir::homePath() + QStringLiteral("/Lang.txt");
        TestHome::writeFile(note, "x");
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        const FinishedRun later = FinishedRun::of(
            program(), {note, QStringLiteral("zandrit://run/") + entryId}, environment, 20000);
        QCOMPARE(later.err, QString());
        QCOMPARE(later.exitCode, 0);
        QTRY_COMPARE(terminal.launches().size(), 1);
        QCOMPARE(filesIn(store).last(), note);
        QVERIFY(!first.log().contains("zu lang"));
    }

    // Without XDG_RUNTIME_DIR the socket's usual folder is "Zandrit-<uid>" in the temporary
    // folder, a name anybody may take first. The instance never uses such a folder that is not
    // its user's own and private, but one of its own (mode 0700) beside it; later starts reach
    // it there, and the next instance uses that folder again.
    void foreignSocketFolder_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("another user's folder") << QStringLiteral("other");
        QTest::newRow("a link to a folder open to all") << QStringLiteral("link");
    }

    void foreignSocketFolder()
    {
        QFETCH(QString, taken);
        if (taken == QLatin1String("other") && ::geteuid() != 0)
            QSKIP("only root can make a folder that belongs to another user");
        const QString temporary = QDir::homePath() + QStringLiteral("/foreign-") + taken;
        const QString usual =
            temporary + QStringLiteral("/Zandrit-") + QString::number(::geteuid());
        const QString open = QDir::homePath() + QStringLiteral("/open-to-all-") + taken;
        QVERIFY(QDir().mkpath(temporary));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0777) == 0);
        if (taken == QLatin1String("other")) {
            QVERIFY(::mkdir(QFile::encodeName(usual).constData(), 0777) == 0);
            QVERIFY(::chmod(QFile::encodeName(usual).constData(), 0777) == 0);
            QVERIFY(::chown(QFile::encodeName(usual).constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(QFile::link(open, usual));
        }
        const QString dataHome = QDir::homePath() + QStringLiteral("/foreign-data-") + taken;
        const QString store = writeStore(dataHome, {});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);

        LoggedProcess first;
        first.setProcessEnvironment(environment);
        first.start(program(), {});
        QVERIFY2(first.waitForLog(handOverLine), first.log().constData());
        const QString socket = socketIn(first.log());
        const QString folder = QFileInfo(socket).absolutePath();
        QVERIFY2(folder.startsWith(usual + QLatin1Char('-')), qPrintable(socket));
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(qint64(info.st_uid), qint64(::geteuid()));
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        QVERIFY(QDir(open).isEmpty());
        QVERIFY(QDir(usual).isEmpty());

        const QString note = QDir::homePath() + QStringLiteral("/Fremd-") + taken;
        TestHome::writeFile(note, "x");
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        const FinishedRun later = FinishedRun::of(program(), {note}, environment, 20000);
        QCOMPARE(later.err, QString());
        QCOMPARE(later.exitCode, 0);
        QTRY_COMPARE(filesIn(store), QStringList{note});

        first.stop();
        first.clearLog();
        first.start(program(), {});
        QVERIFY2(first.waitForLog(handOverLine), first.log().constData());
        QCOMPARE(QFileInfo(socketIn(first.log())).absolutePath(), folder);
        QCOMPARE(QDir(temporary).entryList({QFileInfo(usual).fileName() + QLatin1Char('*')},
                                           QDir::AllEntries | QDir::System),
                 (QStringList{QFileInfo(usual).fileName(), QFileInfo(folder).fileName()}));
    }

    // 40 later starts at the same moment, each with a file of its own, while one process (this
    // one) holds 20 connections to the instance open without sending anything: every start
    // hands its file over and ends with status 0, and every file becomes an entry.
    void burstOfLaterStarts()
    {
        const QString dataHome = QDir::homePath() + QStringLiteral("/burst-data");
        const QString store = writeStore(dataHome, {});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        LoggedProcess first;
        first.setProcessEnvironment(environment);
        first.start(program(), {});
        QVERIFY2(first.waitForLog(handOverLine), first.log().constData());

        std::vector<int> held;
        for (int i = 0; i < 20; ++i) {
            const int fd = connectToSocket(socketIn(first.log()));
            QVERIFY(fd >= 0);
            held.push_back(fd);
        }

        constexpr int starts = 40;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        QStringList files;
        std::vector<std::unique_ptr<LoggedProcess>> later;
        for (int i = 0; i < starts; ++i) {
            files << QDir::homePath() + QStringLiteral("/burst/Datei-%1.txt").arg(i);
            TestHome::writeFile(files.last(), "x");
            later.push_back(std::make_unique<LoggedProcess>());
            later.back()->setProcessEnvironment(environment);
        }
        for (int i = 0; i < starts; ++i)
            later.at(i)->start(program(), {files.at(i)});
        for (const auto &process : later) {
            QVERIFY(process->waitForFinished(60000));
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     process->log().constData());
        }
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(store).size(), starts, 20000);
        QStringList added = filesIn(store);
        added.sort();
        files.sort();
        QCOMPARE(added, files);
        for (const int fd : held)
            ::close(fd);
    }

    // A run URL whose entry fails at once: the instance shows its alert (offscreen, where
    // nobody dismisses it), but the later start is answered as soon as the instance has taken
    // the URL and ends with status 0. A second one is taken while that alert is still up.
    void answeredWhileAlertIsUp()
    {
        const QString failing = QStringLiteral("7E57E57E-0000-4000-8000-00000000000D");
        QJsonObject missing;
        missing.insert(QStringLiteral("id"), failing);
        missing.insert(QStringLiteral("name"), QStringLiteral("Fehlt"));
        missing.insert(QStringLiteral("kind"), QStringLiteral("file"));
        missing.insert(QStringLiteral("filePath"), QStringLiteral("/no/such/file"));
        const QString dataHome = QDir::homePath() + QStringLiteral("/alert-data");
        writeStore(dataHome, {missing});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        LoggedProcess first;
        first.setProcessEnvironment(environment);
        first.start(program(), {});
        QVERIFY2(first.waitForLog(handOverLine), first.log().constData());

        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        const QString url = QStringLiteral("zandrit://run/") + failing;
        for (const QString &which : {QStringLiteral("#first"), QStringLiteral("#second")}) {
            // Far less than the 25 s a later start waits for its answer.
            const FinishedRun later = FinishedRun::of(program(), {url + which}, environment, 15000);
            QCOMPARE(later.err, QString());
            QCOMPARE(later.exitCode, 0);
            QVERIFY2(first.waitForLog("Zandrit: URL empfangen: " + (url + which).toUtf8()),
                     first.log().constData());
        }
        QCOMPARE(first.state(), QProcess::Running);
    }

private:
    static QString lingeringTerminal()
    {
        return QDir::homePath() + QStringLiteral("/bin/lingering-terminal");
    }
    static QString lingeringPidFile() { return QDir::homePath() + QStringLiteral("/lingering"); }

    // Starts the running instance; true once it takes later starts.
    bool startFirst()
    {
        m_first.start(program(), {});
        return m_first.waitForLog(handOverLine);
    }

    StandInTerminal m_terminal{QDir::homePath() + QStringLiteral("/bin/terminal"),
                               QDir::homePath() + QStringLiteral("/records"), storePath()};
    LoggedProcess m_first;
};

QTEST_GUILESS_MAIN(TestInstanceProcess)
#include "tst_instanceprocess.moc"
