#pragma once

#include "core/launchitem.h"
#include "support/testhome.h"

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <functional>

// The real zandrit program under a real tray host in the desktop lane's X server, driven from
// outside with xdotool as a person would.
namespace TraySession {

// Runs a helper program to its end and gives its standard output.
QString output(const QString &program, const QStringList &arguments);

void xdotool(const QStringList &arguments);

// Whether a window manager has announced itself on the root window.
bool windowManagerRuns();

// The ids of the visible windows of the process `pid`.
QStringList visibleWindows(qint64 pid);

QRect geometry(const QString &window);

// Polls `probe` until it gives a non-empty text or `timeoutMs` pass; gives the last answer.
QString waitFor(const std::function<QString()> &probe, int timeoutMs);

} // namespace TraySession

// The tray host: trayer in a strip at the top right of the screen.
class TrayHost
{
public:
    ~TrayHost() { stop(); }

    void start();
    void stop();

private:
    QProcess m_process;
};

// A temporary HOME with a store, a fake terminal that records how it was started, and the
// zandrit program running in it.
class TrayZandrit
{
public:
    TrayZandrit();
    ~TrayZandrit();

    QString terminalPath() const { return m_home.home() + QStringLiteral("/bin/xterm"); }
    // The fake terminal's record of its last start: its arguments, one per line; the script it
    // was given is copied beside it with ".script" appended, and appended to the file with
    // ".all" appended, which keeps the scripts of every start.
    QString record() const { return m_record; }
    QString storePath() const;
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

    void writeStore(const QList<ItemGroup> &groups, const QList<LaunchItem> &items);

    void start(const QStringList &arguments = {});

    // The window of the tray icon, docked in the tray host's strip at the top of the screen;
    // empty when it does not appear.
    QString waitForTrayIcon();
    QString trayIcon();

    // Clicks the tray icon and waits for the menu; returns the menu's window (empty when it
    // does not open). A click that comes while the icon is still being docked goes unseen, so
    // it is repeated a few times.
    QString openMenu();

    // The open menu: a pop-up window (one the window manager leaves alone) of fair size.
    QString menuWindow();

    // The visible windows of the process titled "Aufrufe bearbeiten".
    QStringList editors();

    // Waits for the process to end by itself.
    void waitForExit();

private:
    TestHome m_home;
    QString m_record;
    QProcess m_process;
};
