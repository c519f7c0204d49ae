// The hand-over socket's two ends in one process, the sending end on a thread of its own as a
// later start runs it: requests and answers, a sender that stalls or sends too much, many
// connections held open at once, an answer while the instance is busy in a nested event loop, a
// socket left behind by an ended instance, the sender's time-outs, the user's runtime folder
// (whatever its length and whoever made it first), and the store's lock.

#include "platform/linux/handover.h"
#include "platform/linux/handoverserver.h"
#include "platform/linux/storelock.h"
#include "support/socketconnect.h"
#include "support/testhome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Request = SingleInstance::Request;

namespace {

// A runtime folder inside `base` whose path is `length` characters long (or a little longer
// than `base` where that alone is nearly as long), in parts of at most 100 characters, made
// with mode 0700.
QString longFolder(const QString &base, int length)
{
    QString folder = base + QStringLiteral("/runtime-r");
    while (folder.size() < length)
        folder += folder.size() % 100 == 0 ? QStringLiteral("/") : QStringLiteral("r");
    if (folder.endsWith(QLatin1Char('/')))
        folder += QStringLiteral("r");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

// Whether the other end closes `fd` within `ms` (reading whatever it sends meanwhile).
bool closedWithin(int fd, int ms)
{
    char buffer[4096];
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, int(deadline.remainingTime())) <= 0)
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
    }
    return false;
}

QString modeOf(const QString &path)
{
    struct stat info;
    ::lstat(QFile::encodeName(path).constData(), &info);
    return QString::number(info.st_mode & 07777, 8);
}

} // namespace

class TestHandOver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QString error;
        m_path = HandOver::socketPath(storeFile(), &error);
        QVERIFY2(!m_path.isEmpty(), qPrintable(error));
        QVERIFY2(m_path.startsWith(m_home->path() + QStringLiteral("/runtime/Zandrit/instance-")),
                 qPrintable(m_path));
    }

    void cleanup()
    {
        m_server.reset();
        m_home.reset();
    }

    void requestsAndAnswers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("answer");
        // Texts travel exactly as the later start received them: broken escapes, other
        // spellings, line feeds and empty texts included.
        QTest::newRow("open, URL texts as given, in order")
            << int(Request::Open)
            << QStringList{QStringLiteral("file:///srv/a%20b"),
                           QStringLiteral("zandrit://run/x?group=%zz&x=%41"),
                           QStringLiteral("ZANDRIT://RUN/ｒｕｎ\u00ad"),
                           QStringLiteral("zandrit://run/a\nb"),
                           QString(),
                           QStringLiteral("zandrit://run/") + QString(20000, QLatin1Char('9'))}
            << QString();
        QTest::newRow("open, nothing") << int(Request::Open) << QStringList() << QString();
        QTest::newRow("add, refused with the instance's text")
            << int(Request::AddToZandrit) << QStringList()
            << QStringLiteral("Keine Dateien oder Ordner übergeben.");
        QTest::newRow("add, a text over several lines")
            << int(Request::AddToZandrit) << QStringList{QStringLiteral("file:///a")}
            << QStringLiteral("erste Zeile\nzweite Zeile");
    }

    void requestsAndAnswers()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, urls);
        QFETCH(QString, answer);
        QList<QPair<int, QStringList>> received;
        serve([&](Request request, const QStringList &texts) {
            received.append({int(request), texts});
            return answer;
        });

        std::future<QString> sent = sendOnThread(Request(kind), urls);
        QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(sent.get(), answer);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first, kind);
        QCOMPARE(received.first().second, urls);
    }

    // A sender that stalls halfway is closed after the server's time-out, and others are
    // served meanwhile; one that sends more than a request may hold, or no request, is closed
    // unanswered.
    void stalledOrOversizedSenders()
    {
        int calls = 0;
        serve([&](Request, const QStringList &) {
            ++calls;
            return QString();
        });
        m_server->setRequestTimeout(300);

        const int stalled = connectToSocket(m_path);
        QVERIFY(stalled >= 0);
        QCOMPARE(::send(stalled, "zandrit-handover 2 open\nfile:///a", 32, 0), ssize_t(32));
        std::future<QString> other = sendOnThread(Request::Open, {});
        QTRY_VERIFY(other.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(other.get(), QString());
        QCOMPARE(calls, 1);
        std::future<bool> closed =
            std::async(std::launch::async, [stalled] { return closedWithin(stalled, 5000); });
        QTRY_VERIFY(closed.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(closed.get());
        ::close(stalled);

        const int flood = connectToSocket(m_path);
        QVERIFY(flood >= 0);
        std::future<bool> floodClosed = std::async(std::launch::async, [flood] {
            const QByteArray line = "zandrit-handover 2 open\n" + QByteArray(1 << 20, 'x');
            for (int i = 0; i < 9; ++i) {
                if (::send(flood, line.constData(), size_t(line.size()), MSG_NOSIGNAL) < 0)
                    break;
            }
            return closedWithin(flood, 5000);
        });
        QTRY_VERIFY(floodClosed.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QVERIFY(floodClosed.get());
        ::close(flood);
        QCOMPARE(calls, 1);

        // Whole, but no request: an older header, a last text without its end.
        for (const QByteArray &bytes : {QByteArray("zandrit-handover 1 open\nfile:///a\n\n"),
                                        QByteArray("zandrit-handover 2 open\nfile:///a")}) {
            const int wrong = connectToSocket(m_path);
            QVERIFY(wrong >= 0);
            QCOMPARE(::send(wrong, bytes.constData(), size_t(bytes.size()), 0),
                     ssize_t(bytes.size()));
            ::shutdown(wrong, SHUT_WR);
            std::future<bool> wrongClosed =
                std::async(std::launch::async, [wrong] { return closedWithin(wrong, 5000); });
            QTRY_VERIFY(wrongClosed.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
            QVERIFY(wrongClosed.get());
            ::close(wrong);
        }
        QCOMPARE(calls, 1);
    }

    // One process holding many connections open without sending anything (more than the
    // instance once read at a time) blocks nobody: requests from elsewhere are all taken and
    // answered while those connections still wait.
    void heldConnectionsBlockNobody()
    {
        int calls = 0;
        serve([&](Request, const QStringList &) {
            ++calls;
            return QString();
        });
        std::vector<int> held;
        for (int i = 0; i < 20; ++i) {
            const int fd = connectToSocket(m_path);
            QVERIFY(fd >= 0);
            held.push_back(fd);
        }
        std::vector<std::future<QString>> senders;
        for (int i = 0; i < 10; ++i)
            senders.push_back(sendOnThread(Request::Open, {QStringLiteral("file:///%1").arg(i)}));
        for (std::future<QString> &sender : senders) {
            QTRY_VERIFY(sender.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
            QCOMPARE(sender.get(), QString());
        }
        QCOMPARE(calls, 10);
        // The held connections were neither answered nor closed meanwhile.
        for (const int fd : held) {
            pollfd entry{fd, POLLIN, 0};
            QCOMPARE(::poll(&entry, 1, 0), 0);
            ::close(fd);
        }
    }

    // The answer and the end of the connection come as soon as the request is taken, also when
    // the instance then sits in a nested event loop (as under a launch's alert) for as long as
    // the sender waits.
    void answeredWhileInstanceIsBusy()
    {
        std::future<QString> sent;
        bool answeredDuringLoop = false;
        serve([&](Request, const QStringList &) {
            QTimer::singleShot(0, [&] {
                QEventLoop nested;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
                    if (sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                        answeredDuringLoop = true;
                        nested.quit();
                    }
                });
                poll.start(10);
                // Ends by itself should the sender never get its answer inside it.
                QTimer::singleShot(10000, &nested, &QEventLoop::quit);
                nested.exec();
            });
            return QString();
        });
        sent = sendOnThread(Request::Open, {QStringLiteral("zandrit://run/x")});
        QTRY_VERIFY_WITH_TIMEOUT(
            sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 20000);
        QVERIFY2(answeredDuringLoop, "the sender waited until the nested event loop ended");
        QCOMPARE(sent.get(), QString());
    }

    // What an ended instance left at the path refuses at once, and the next instance listens
    // there again.
    void socketLeftBehind()
    {
        QString error;
        const int ended = HandOver::listen(m_path, &error);
        QVERIFY2(ended >= 0, qPrintable(error));
        ::close(ended);
        QVERIFY(QFileInfo::exists(m_path));

        QElapsedTimer clock;
        clock.start();
        const QString refused = HandOver::send(m_path, Request::Open, {});
        QVERIFY2(refused.endsWith(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))),
                 qPrintable(refused));
        QVERIFY(clock.elapsed() < 1000);

        serve([](Request, const QStringList &) { return QString(); });
        std::future<QString> sent = sendOnThread(Request::Open, {});
        QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(sent.get(), QString());

        // The instance that ends normally takes its socket with it.
        m_server.reset();
        QVERIFY(!QFileInfo::exists(m_path));
    }

    // An instance that takes the connection but never answers: the sender gives up.
    void senderGivesUp()
    {
        QString error;
        const int silent = HandOver::listen(m_path, &error);
        QVERIFY2(silent >= 0, qPrintable(error));
        QElapsedTimer clock;
        clock.start();
        const QString result =
            HandOver::send(m_path, Request::Open, {}, HandOver::Timeouts{200, 200, 200});
        QCOMPARE(result, QStringLiteral("Zeitüberschreitung beim Warten auf die Antwort"));
        QVERIFY(clock.elapsed() < 2000);
        ::close(silent);
    }

    void runtimeFolder_data()
    {
        QTest::addColumn<bool>("runtimeDir"); // whether XDG_RUNTIME_DIR is set
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<bool>("ownName"); // whether the usual folder is the one used
        for (const bool runtimeDir : {true, false}) {
            const char *where = runtimeDir ? "runtime dir" : "temporary folder";
            QTest::addRow("%s: made when missing", where) << runtimeDir << QString() << true;
            QTest::addRow("%s: the user's, too open: narrowed", where)
                << runtimeDir << QStringLiteral("0755") << true;
            QTest::addRow("%s: a link to a folder: another folder", where)
                << runtimeDir << QStringLiteral("link") << false;
            QTest::addRow("%s: a file: another folder", where)
                << runtimeDir << QStringLiteral("file") << false;
            QTest::addRow("%s: another user's: another folder", where)
                << runtimeDir << QStringLiteral("other") << false;
        }
    }

    // The socket's folder is always one of the user's own that only the user may enter, made
    // here or narrowed to that; where the usual name holds anything else (another user may
    // have made it first), another folder of the user's own is used and the other left alone.
    void runtimeFolder()
    {
        QFETCH(bool, runtimeDir);
        QFETCH(QString, prepare);
        QFETCH(bool, ownName);
        if (prepare == QLatin1String("other") && ::geteuid() != 0)
            QSKIP("only root can make a folder that belongs to another user");
        if (!runtimeDir)
            qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = runtimeDir ? m_home->path() + QStringLiteral("/runtime/Zandrit")
                                          : QDir::tempPath() + QStringLiteral("/Zandrit-")
                                                + QString::number(::geteuid());
        QDir(folder).removeRecursively();
        const QByteArray name = QFile::encodeName(folder);
        const QString elsewhere = m_home->path() + QStringLiteral("/elsewhere");
        if (prepare == QLatin1String("0755")) {
            QVERIFY(::mkdir(name.constData(), 0755) == 0);
            QVERIFY(::chmod(name.constData(), 0755) == 0);
        } else if (prepare == QLatin1String("link")) {
            QDir().mkpath(elsewhere);
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (prepare == QLatin1String("file")) {
            TestHome::writeFile(folder, "x");
        } else if (prepare == QLatin1String("other")) {
            QVERIFY(::mkdir(name.constData(), 0777) == 0);
            QVERIFY(::chmod(name.constData(), 0777) == 0);
            QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
        }
        QString error;
        const QString path = HandOver::socketPath(storeFile(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QString used = QFileInfo(path).absolutePath();
        // In place of the runtime dir's folder the temporary folder's usual one; in place of
        // that one of the user's own beside it.
        const QString usual =
            QDir::tempPath() + QStringLiteral("/Zandrit-") + QString::number(::geteuid());
        if (ownName) {
            QCOMPARE(used, folder);
        } else if (runtimeDir) {
            QCOMPARE(used, usual);
        } else {
            QVERIFY2(used.startsWith(usual + QLatin1Char('-')), qPrintable(used));
        }
        QVERIFY(QDir(elsewhere).isEmpty());
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(used).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(qint64(info.st_uid), qint64(::geteuid()));
        QCOMPARE(modeOf(used), QStringLiteral("700"));

        // The instance listens there, and the next one finds the same folder.
        serve([](Request, const QStringList &) { return QString(); }, path);
        std::future<QString> sent = std::async(
            std::launch::async, [path] { return HandOver::send(path, Request::Open, {}); });
        QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(sent.get(), QString());
        m_server.reset();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(HandOver::socketPath(storeFile(), &error), path);
    }

    // A runtime folder of any length: the socket's path may be far longer than a socket
    // address holds, and still the instance listens, takes requests and removes it at its end.
    void runtimeFolderOfAnyLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("200 characters") << 200;
        QTest::newRow("1000 characters") << 1000;
    }

    void runtimeFolderOfAnyLength()
    {
        QFETCH(int, length);
        const QString runtime = longFolder(m_home->path(), length);
        QVERIFY(runtime.size() >= length);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QString error;
        const QString path = HandOver::socketPath(storeFile(), &error);
        QVERIFY2(path.startsWith(runtime + QStringLiteral("/Zandrit/instance-")),
                 qPrintable(error));
        QVERIFY(QFile::encodeName(path).size() > qsizetype(sizeof(sockaddr_un::sun_path)));

        QStringList received;
        serve(
            [&](Request, const QStringList &urls) {
                received = urls;
                return QString();
            },
            path);
        QVERIFY(QFileInfo(path).exists());
        std::future<QString> sent = std::async(std::launch::async, [path] {
            return HandOver::send(path, Request::Open, {QStringLiteral("zandrit://all")});
        });
        QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(sent.get(), QString());
        QCOMPARE(received, QStringList{QStringLiteral("zandrit://all")});
        m_server.reset();
        QVERIFY(!QFileInfo::exists(path));
    }

    // Two takers of one store's lock (each its own open file, as two processes have): the
    // second finds it held and reads the holder's record; once the holder lets go, the lock is
    // free again.
    void storeLock()
    {
        auto holder = std::make_unique<StoreLock>(storeFile());
        QCOMPARE(holder->state(), StoreLock::State::Taken);
        QCOMPARE(holder->path(), storeFile() + QStringLiteral(".lock"));
        QCOMPARE(modeOf(holder->path()), QStringLiteral("600"));
        QVERIFY(holder->writeRecord(m_path));

        const StoreLock later(storeFile());
        QCOMPARE(later.state(), StoreLock::State::Held);
        QCOMPARE(later.holderPid(), qint64(::getpid()));
        QCOMPARE(later.holderSocketPath(), m_path);

        holder.reset();
        const StoreLock next(storeFile());
        QCOMPARE(next.state(), StoreLock::State::Taken);
    }

    // A killed holder's record stays in the file. A later start that comes while the next
    // holder has taken the lock but not yet written its own record waits for that record
    // instead of sending to the ended holder's socket.
    void storeLockIgnoresEndedHoldersRecord()
    {
        TestHome::writeFile(storeFile() + QStringLiteral(".lock"),
                            "999999\n" + QFile::encodeName(m_home->path()) + "/ended.socket\n");
        StoreLock holder(storeFile());
        QCOMPARE(holder.state(), StoreLock::State::Taken);
        std::thread recorder([&holder, path = m_path] {
            QThread::msleep(150);
            holder.writeRecord(path);
        });
        const StoreLock later(storeFile());
        recorder.join();
        QCOMPARE(later.state(), StoreLock::State::Held);
        QCOMPARE(later.holderPid(), qint64(::getpid()));
        QCOMPARE(later.holderSocketPath(), m_path);
    }

    // A lock file that is a link or a folder is no lock; the process goes on without one.
    void storeLockUnavailable()
    {
        QDir().mkpath(storeFile() + QStringLiteral(".lock"));
        const StoreLock folder(storeFile());
        QCOMPARE(folder.state(), StoreLock::State::Unavailable);
        QVERIFY(!folder.error().isEmpty());
        QDir().rmdir(storeFile() + QStringLiteral(".lock"));

        QVERIFY(QFile::link(m_home->path() + QStringLiteral("/target"),
                            storeFile() + QStringLiteral(".lock")));
        const StoreLock link(storeFile());
        QCOMPARE(link.state(), StoreLock::State::Unavailable);
        QVERIFY(!QFileInfo::exists(m_home->path() + QStringLiteral("/target")));
    }

private:
    QString storeFile() const { return m_home->dataHome() + QStringLiteral("/Zandrit/items.json"); }

    void serve(HandOverServer::Handler handler, QString path = {})
    {
        if (path.isEmpty())
            path = m_path;
        QString error;
        const int fd = HandOver::listen(path, &error);
        QVERIFY2(fd >= 0, qPrintable(error));
        m_server = std::make_unique<HandOverServer>(fd, path, std::move(handler));
    }

    std::future<QString> sendOnThread(Request request, const QStringList &urls)
    {
        return std::async(std::launch::async, [path = m_path, request, urls] {
            return HandOver::send(path, request, urls);
        });
    }

    std::unique_ptr<TestHome> m_home;
    QString m_path;
    std::unique_ptr<HandOverServer> m_server;
};

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"
