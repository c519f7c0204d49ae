#include "platform/runningapps.h"

#include "common/pathtext.h"
#include "platform/linux/desktopentryfile.h"
#include "platform/linux/gio.h"
#include "platform/linux/processscanner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QStandardPaths>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace {

// `word` of an Exec line with "%%" made a percent sign; nothing when it holds a field code.
std::optional<QString> withoutFieldCodes(const QString &word)
{
    QString text;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word.at(i) == QLatin1Char('%')) {
            if (i + 1 == word.size() || word.at(i + 1) != QLatin1Char('%'))
                return std::nullopt;
            ++i;
        }
        text += word.at(i);
    }
    return text;
}

// Scans /proc on the main thread while nobody observes, so that the list is never older than
// one poll interval; once the first observer is added, a background thread scans once per
// interval and hands each change to the main thread.
class LinuxRunningApps final : public RunningApps
{
public:
    explicit LinuxRunningApps(std::chrono::milliseconds pollInterval)
        : m_interval(pollInterval)
        , m_scanner(std::make_unique<ProcessScanner>())
        , m_receiver(std::make_unique<QObject>())
    {
    }

    ~LinuxRunningApps() override
    {
        if (m_poller.joinable()) {
            m_poller.request_stop();
            m_wake.notify_all();
            m_poller.join();
        }
    }

    std::optional<QString> bundleIdentifier(const QString &appPath) override
    {
        if (!appPath.endsWith(QLatin1String(".desktop")))
            return std::nullopt;
        return identifier(appPath, *DesktopEntryFile::current(appPath));
    }

    QStringList bundleCommand(const QString &appPath) override
    {
        if (!appPath.endsWith(QLatin1String(".desktop")))
            return {};
        return command(*DesktopEntryFile::current(appPath), [](const QString &name) {
            return canonicalProgram(QStandardPaths::findExecutable(name));
        });
    }

    Bundle bundle(const QString &appPath) override
    {
        Bundle result;
        if (!appPath.endsWith(QLatin1String(".desktop")))
            return result;
        const std::shared_ptr<const DesktopEntryFile> file = DesktopEntryFile::current(appPath);
        result.identifier = identifier(appPath, *file);
        if (result.identifier)
            result.command = command(*file, [this](const QString &name) { return onPath(name); });
        return result;
    }

    QList<RunningApplication> runningApplications() override
    {
        if (m_scanner && (!m_scanned.isValid() || m_scanned.hasExpired(m_interval.count()))) {
            m_scanner->scan();
            m_current = m_scanner->applications();
            m_scanned.start();
        }
        return m_current;
    }

    void addLaunchObserver(Observer observer) override
    {
        m_launchObservers.append(std::move(observer));
        startPolling();
    }

    void addTerminationObserver(Observer observer) override
    {
        m_terminationObservers.append(std::move(observer));
        startPolling();
    }

private:
    static std::optional<QString> identifier(const QString &appPath, const DesktopEntryFile &file)
    {
        if (!file.isApplication())
            return std::nullopt;
        QString id = QFileInfo(appPath).fileName();
        id.chop(int(sizeof(".desktop") - 1));
        return id;
    }

    // The canonical path of the program found at `path`; empty when nothing is there.
    static QString canonicalProgram(const QString &path)
    {
        return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    }

    // What the entry's Exec line runs (see bundleCommand()), with a bare program name looked up
    // by `find`.
    static QStringList command(const DesktopEntryFile &file,
                               const std::function<QString(const QString &)> &find)
    {
        if (!file.isApplication())
            return {};
        const QByteArray exec = file.string(G_KEY_FILE_DESKTOP_KEY_EXEC).toUtf8();
        gchar **argv = nullptr;
        if (exec.isEmpty() || !g_shell_parse_argv(exec.constData(), nullptr, &argv, nullptr))
            return {};
        QStringList words;
        for (gchar **word = argv; *word; ++word)
            words << QString::fromUtf8(*word);
        g_strfreev(argv);

        const QString &name = words.first();
        const QString program = name.contains(QLatin1Char('/'))
                                    ? canonicalProgram(PathText::outside(name))
                                    : find(name);
        if (program.isEmpty())
            return {};
        QStringList command{program};
        for (qsizetype i = 1; i < words.size(); ++i) {
            // A field code is replaced by what the launch gives (files, the icon, the name),
            // so only the words without one are known beforehand.
            if (const std::optional<QString> word = withoutFieldCodes(words.at(i)))
                command << *word;
        }
        return command;
    }

    // The canonical path of the program `name` on PATH, searched once per turn of the event
    // loop: what is installed may change between turns.
    QString onPath(const QString &name)
    {
        if (m_programs.isEmpty()) {
            QMetaObject::invokeMethod(
                m_receiver.get(), [this] { m_programs.clear(); }, Qt::QueuedConnection);
        }
        auto found = m_programs.constFind(name);
        if (found == m_programs.cend())
            found = m_programs.insert(name, canonicalProgram(QStandardPaths::findExecutable(name)));
        return *found;
    }

    void startPolling()
    {
        if (!m_scanner)
            return;
        // The thread takes over the scanner, and with it the last list as where it starts.
        m_poller = std::jthread(
            [this, scanner = std::move(m_scanner)](std::stop_token stop) { poll(stop, *scanner); });
    }

    // On the poller's thread.
    void poll(std::stop_token stop, ProcessScanner &scanner)
    {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        while (true) {
            m_wake.wait_for(lock, stop, m_interval, [] { return false; });
            if (stop.stop_requested())
                return;
            ProcessChanges changes = scanner.scan();
            if (changes.isEmpty())
                continue;
            QMetaObject::invokeMethod(
                m_receiver.get(),
                [this, apps = scanner.applications(), changes = std::move(changes)] {
                    deliver(apps, changes);
                },
                Qt::QueuedConnection);
        }
    }

    // On the main thread.
    void deliver(const QList<RunningApplication> &apps, const ProcessChanges &changes)
    {
        m_current = apps;
        // Copies: an observer may add another.
        if (!changes.launched.isEmpty()) {
            const QList<Observer> observers = m_launchObservers;
            for (const Observer &observer : observers)
                observer(changes.launched);
        }
        if (!changes.terminated.isEmpty()) {
            const QList<Observer> observers = m_terminationObservers;
            for (const Observer &observer : observers)
                observer(changes.terminated);
        }
    }

    const std::chrono::milliseconds m_interval;
    // Main thread's until polling starts, then the poller's.
    std::unique_ptr<ProcessScanner> m_scanner;
    QElapsedTimer m_scanned;
    QList<RunningApplication> m_current;
    QList<Observer> m_launchObservers;
    QList<Observer> m_terminationObservers;
    // The programs onPath() found in this turn of the event loop, by name.
    QHash<QString, QString> m_programs;
    // Lives on the main thread; deliveries queued for it are dropped once it is gone.
    std::unique_ptr<QObject> m_receiver;
    std::condition_variable_any m_wake;
    // Last, so that it stops before the members it uses go.
    std::jthread m_poller;
};

} // namespace

std::unique_ptr<RunningApps> RunningApps::create(std::chrono::milliseconds pollInterval)
{
    return std::make_unique<LinuxRunningApps>(pollInterval);
}
