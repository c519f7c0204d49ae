#pragma once

#include "core/statussettings.h"
#include "shared/widgetdata.h"

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

// The single owner of the user's status settings and of the last probed status. It loads the
// settings from the application's settings ("statusSettings") and saves them on every change,
// probes ports, hosts, Tailscale and backups once a minute after start() and shortly after
// each change, and rewrites the widget feed only for a new status or a changed display flag.
// Only the newest refresh request may publish. Main thread only.
class StatusMonitor : public QObject
{
    Q_OBJECT
public:
    // The bounds of one probe.
    struct ProbeTimeouts
    {
        std::chrono::milliseconds connect{400};   // per port and address
        std::chrono::milliseconds request{3000};  // per host, without a byte arriving
        std::chrono::milliseconds resource{4000}; // all host tests of a probe, in all
    };

    // A running backup, and how far it is where the backup tool tells.
    struct BackupProgress
    {
        bool running = false;
        std::optional<qint64> percent; // only while running, when known

        friend bool operator==(const BackupProgress &, const BackupProgress &) = default;
    };

    // How a monitor probes and publishes. The defaults are the application's; tests shorten
    // the intervals and stand in for the probe and the feed writer.
    struct Options
    {
        std::chrono::milliseconds refreshInterval{std::chrono::seconds(60)};
        std::chrono::milliseconds changeDelay{std::chrono::seconds(1)};
        // Empty: StatusMonitor::probe with the default time-outs.
        std::function<QFuture<WidgetStatus>(const StatusSettings &)> probe;
        // Empty: WidgetSync::sync with the store's current groups and entries.
        std::function<void()> writeFeed;
    };

    // The process-wide monitor, made on first use with the default options.
    static StatusMonitor &shared();

    // Loads the stored settings (all defaults when there are none or they cannot be read;
    // nothing is written back). Probes nothing and saves nothing until asked.
    explicit StatusMonitor(Options options, QObject *parent = nullptr);
    // The application's options.
    StatusMonitor();

    // A refresh at once, then one every refresh interval. Called once.
    void start();

    // The current settings, as a copy.
    StatusSettings settings() const { return m_settings; }

    // Replaces the settings (also with an equal value) and runs the change steps: saves them
    // at once, writes the feed at once when showDisk or showNetwork changed, and asks for a
    // refresh after the change delay. settingsChanged() follows.
    void setSettings(const StatusSettings &settings);

    // setSettings() with one field changed; for the status form.
    void setShowDisk(bool on) { change(&StatusSettings::showDisk, on); }
    void setShowNetwork(bool on) { change(&StatusSettings::showNetwork, on); }
    void setPortsText(const QString &text) { change(&StatusSettings::portsText, text); }
    void setTailscale(bool on) { change(&StatusSettings::tailscale, on); }
    void setTimeMachine(bool on) { change(&StatusSettings::timeMachine, on); }
    void setHostsText(const QString &text) { change(&StatusSettings::hostsText, text); }

    // The last published status; empty until a refresh publishes one.
    WidgetStatus status() const { return m_status; }

    // Asks for a probe of a copy of the current settings after `delay` (zero: at once) and
    // returns at once. The probe's result is published (and the feed written) only when no
    // newer request was made meanwhile and the result differs from the last status. A request
    // made during the delay of an older one supersedes it: the older one never probes.
    void refresh(std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    // Probes the settings' ports, hosts, Tailscale and backups off the main thread; never
    // fails. Every port is tried on 127.0.0.1, then ::1; every host gets one HTTP HEAD, and
    // the first byte of any answer counts (see StatusProbeHosts). Ports and hosts keep the
    // order of the settings. Any thread.
    static QFuture<WidgetStatus> probe(const StatusSettings &settings,
                                       const ProbeTimeouts &timeouts);
    static QFuture<WidgetStatus> probe(const StatusSettings &settings);

    // Whether the desktop's backup tool makes a backup now; it tells no percent. Not running
    // where there is no backup tool. Blocking: background threads only.
    static BackupProgress backupProgress();

    // Reads the status text of a backup program ("Running = 1;", "Percent = "0.25";"):
    // running when its "Running" value is at least 1, and then the "Percent" fraction (0 to 1)
    // as a whole percent, halves rounded away from zero.
    static BackupProgress parseBackupStatus(const QString &text);

Q_SIGNALS:
    // After every change of the settings, also to an equal value.
    void settingsChanged();

private:
    template <typename T>
    void change(T StatusSettings::*field, const T &value)
    {
        StatusSettings changed = m_settings;
        changed.*field = value;
        setSettings(changed);
    }
    void publishWhenCurrent(QFuture<WidgetStatus> future, quint64 generation);
    void writeFeed();

    Options m_options;
    WidgetStatus m_status;
    QTimer m_timer;
    quint64 m_generation = 0;
    StatusSettings m_settings;
};
