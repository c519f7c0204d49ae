#include "core/portcontrol.h"

#include "common/decimaltext.h"
#include "common/pathtext.h"
#include "common/programrun.h"
#include "core/notifier.h"
#include "core/statusmonitor.h"
#include "platform/alerts.h"
#include "platform/defaults.h"
#include "platform/workspace.h"

#include <QCoreApplication>
#include <QPromise>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace PortControl {
namespace {

constexpr qsizetype shownCommandLength = 300;

QString tr(const char *text)
{
    return QCoreApplication::translate("Zandrit", text);
}

Options withPrograms(Options options)
{
    if (options.lsof.isEmpty())
        options.lsof = Defaults::lsofPath();
    if (options.ps.isEmpty())
        options.ps = Defaults::psPath();
    return options;
}

// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.first(end);
}

bool listsPid(const QList<PortProcess> &processes, qint32 pid)
{
    return std::any_of(processes.cbegin(), processes.cend(),
                       [pid](const PortProcess &each) { return each.pid == pid; });
}

// Lists the port's listeners in the background and hands them to `then` on the main thread.
void findThen(int port, const Options &options, std::function<void(QList<PortProcess>)> then)
{
    QtConcurrent::run([port, options] { return find(port, options); })
        .then(QCoreApplication::instance(),
              [then = std::move(then)](const QList<PortProcess> &found) { then(found); });
}

QString trimmedOutput(const std::optional<QString> &output)
{
    return output ? output->trimmed() : QString();
}

// The ending of one process: SIGTERM, a look at the port every check interval, after the last
// look the SIGKILL question. Keeps itself alive through the callbacks it has scheduled.
class Ending : public std::enable_shared_from_this<Ending>
{
public:
    Ending(PortProcess process, int port, Options options)
        : m_process(std::move(process))
        , m_port(port)
        , m_options(std::move(options))
    {
        m_promise.start();
    }

    QFuture<void> future() { return m_promise.future(); }

    void begin()
    {
        if (m_process.pid <= 1) {
            failed();
            return;
        }
        // The dialog may have been open for a long time: signal the pid only while a fresh
        // listing still shows it as the user's listener on this port, never a reused pid. When
        // it is gone or listens no more, nothing was ended, so the ending failed.
        findThen(m_port, m_options, [self = shared_from_this()](const QList<PortProcess> &list) {
            if (!listsPid(list, self->m_process.pid)) {
                self->failed();
            } else if (::kill(self->m_process.pid, SIGTERM) != 0) {
                self->failed();
            } else {
                self->check(0);
            }
        });
    }

private:
    void check(int attempt)
    {
        QTimer::singleShot(m_options.check, QCoreApplication::instance(),
                           [self = shared_from_this(), attempt] {
                               findThen(self->m_port, self->m_options,
                                        [self, attempt](const QList<PortProcess> &list) {
                                            if (!listsPid(list, self->m_process.pid))
                                                self->ended();
                                            else if (attempt < self->m_options.checks - 1)
                                                self->check(attempt + 1);
                                            else
                                                self->askToKill();
                                        });
                           });
    }

    void askToKill()
    {
        const int answer = Alerts::shared().ask(
            Alerts::Style::Critical,
            tr("%1 (PID %2) läuft noch").arg(m_process.name, QString::number(m_process.pid)),
            tr("Das normale Beenden hat nicht gereicht. Hart beenden (SIGKILL)? Ungespeicherte "
               "Daten des Prozesses gehen verloren."),
            {tr("Hart beenden"), tr("Abbrechen")});
        if (answer != 0) {
            m_promise.finish();
            return;
        }
        findThen(m_port, m_options, [self = shared_from_this()](const QList<PortProcess> &list) {
            if (!listsPid(list, self->m_process.pid)) {
                self->m_promise.finish();
                return;
            }
            ::kill(self->m_process.pid, SIGKILL);
            QTimer::singleShot(self->m_options.afterKill, QCoreApplication::instance(), [self] {
                StatusMonitor::shared().refresh();
                self->m_promise.finish();
            });
        });
    }

    void ended()
    {
        Notifier::post(tr("Port %1: %2 beendet.").arg(QString::number(m_port), m_process.name));
        StatusMonitor::shared().refresh();
        m_promise.finish();
    }

    void failed()
    {
        Notifier::post(tr("Port %1: %2 konnte nicht beendet werden.")
                           .arg(QString::number(m_port), m_process.name));
        m_promise.finish();
    }

    PortProcess m_process;
    int m_port;
    Options m_options;
    QPromise<void> m_promise;
};

QString informativeText(const QList<PortProcess> &processes)
{
    const PortProcess &first = processes.first();
    QString text = leadingCharacters(first.command, shownCommandLength);
    if (processes.size() >= 2) {
        QStringList others;
        for (const PortProcess &other : processes.sliced(1))
            others << other.name + QStringLiteral(" (") + QString::number(other.pid) + u')';
        text += QStringLiteral("\n\n")
                + tr("Weitere Prozesse auf diesem Port: %1").arg(others.join(QStringLiteral(", ")));
    }
    if (first.parentPID >= 2 && !first.parentName.isEmpty()) {
        text += QStringLiteral("\n\n")
                + tr("Elternprozess: %1 (PID %2). Er wird nicht beendet und kann den Server neu "
                     "starten.")
                      .arg(first.parentName, QString::number(first.parentPID));
    }
    return text;
}

} // namespace

QFuture<void> handleClick(int port)
{
    return handleClick(port, Options());
}

QFuture<void> handleClick(int port, const Options &givenOptions)
{
    const Options options = withPrograms(givenOptions);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    findThen(port, options, [port, options, promise](const QList<PortProcess> &processes) {
        const QUrl page(QStringLiteral("http://localhost:") + QString::number(port));
        if (processes.isEmpty()) {
            const int answer = Alerts::shared().ask(
                Alerts::Style::Warning, tr("Auf Port %1 lauscht nichts").arg(port),
                tr("Kein eigener Prozess hört auf diesem Port."),
                {tr("Seite öffnen"), tr("Abbrechen")});
            if (answer == 0)
                Workspace::shared().openUrl(page);
            promise->finish();
            return;
        }
        const PortProcess &first = processes.first();
        const int answer = Alerts::shared().ask(
            Alerts::Style::Warning,
            tr("Port %1: %2 (PID %3)")
                .arg(QString::number(port), first.name, QString::number(first.pid)),
            informativeText(processes),
            {tr("Prozess beenden"), tr("Seite öffnen"), tr("Abbrechen")});
        if (answer == 0) {
            detail::stop(first, port, options).then(QCoreApplication::instance(), [promise] {
                promise->finish();
            });
            return;
        }
        if (answer == 1)
            Workspace::shared().openUrl(page);
        promise->finish();
    });
    return promise->future();
}

QList<PortProcess> find(int port, const Options &givenOptions)
{
    const Options options = withPrograms(givenOptions);
    const std::optional<QString> output =
        run(options.lsof, {QStringLiteral("-nP"), QStringLiteral("-iTCP:") + QString::number(port),
                           QStringLiteral("-sTCP:LISTEN"), QStringLiteral("-Fpu")});
    if (!output)
        return {};
    const qint64 user = getuid();
    QList<PortProcess> processes;
    std::optional<int> current;
    for (const QString &line : output->split(u'\n', Qt::SkipEmptyParts)) {
        const QStringView rest = QStringView(line).sliced(1);
        if (line.front() == u'p') {
            current = DecimalText::toInt(rest);
        } else if (line.front() == u'u' && current) {
            const std::optional<int> uid = DecimalText::toInt(rest);
            if (uid && *uid == user && !listsPid(processes, *current))
                processes.append(describe(*current, options));
        }
    }
    return processes;
}

PortProcess describe(qint32 pid, const Options &givenOptions)
{
    const Options options = withPrograms(givenOptions);
    const auto commandOf = [&options](qint32 of) {
        return trimmedOutput(run(options.ps, {QStringLiteral("-o"), QStringLiteral("command="),
                                              QStringLiteral("-p"), QString::number(of)}));
    };
    PortProcess process;
    process.pid = pid;
    process.command = commandOf(pid);
    const std::optional<int> parent = DecimalText::toInt(
        trimmedOutput(run(options.ps, {QStringLiteral("-o"), QStringLiteral("ppid="),
                                       QStringLiteral("-p"), QString::number(pid)})));
    if (parent) {
        process.parentPID = *parent;
        if (*parent >= 2)
            process.parentName = executableName(commandOf(*parent));
    }
    process.name = executableName(process.command);
    if (process.name.isEmpty())
        process.name = tr("Prozess");
    return process;
}

QString executableName(const QString &commandLine)
{
    const QStringList words = commandLine.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    return PathText::lastComponent(words.first());
}

std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    const ProgramRun::Result result = ProgramRun::run(program, arguments);
    if (!result.started)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(result.output);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

namespace detail {

QFuture<void> stop(const PortProcess &process, int port, const Options &options)
{
    auto ending = std::make_shared<Ending>(process, port, withPrograms(options));
    QFuture<void> future = ending->future();
    ending->begin();
    return future;
}

} // namespace detail

} // namespace PortControl
