#include "core/statusmonitor.h"

#include "core/store.h"
#include "core/widgetsync.h"
#include "platform/defaults.h"

#include <QFutureWatcher>
#include <QSettings>

namespace {

const QString settingsKey = QStringLiteral("statusSettings");

StatusSettings loadSettings()
{
    const std::unique_ptr<QSettings> stored(Defaults::newSettings());
    const QVariant value = stored->value(settingsKey);
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return {};
    return StatusSettings::fromJson(value.toByteArray()).value_or(StatusSettings());
}

void saveSettings(const StatusSettings &settings)
{
    const std::unique_ptr<QSettings> stored(Defaults::newSettings());
    stored->setValue(settingsKey, QString::fromUtf8(settings.toJson()));
    stored->sync();
}

} // namespace

StatusMonitor &StatusMonitor::shared()
{
    static StatusMonitor *instance = new StatusMonitor;
    return *instance;
}

StatusMonitor::StatusMonitor()
    : StatusMonitor(Options())
{
}

StatusMonitor::StatusMonitor(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_settings(loadSettings())
{
    if (!m_options.probe)
        m_options.probe = [](const StatusSettings &settings) { return probe(settings); };
    if (!m_options.writeFeed) {
        m_options.writeFeed = [] {
            const Store &store = Store::shared();
            WidgetSync::sync(store.groups(), store.items());
        };
    }
    // Neither the interval nor a wait ever ends early (a coarse timer may, by 5 %).
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_options.refreshInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
}

void StatusMonitor::start()
{
    refresh();
    m_timer.start();
}

void StatusMonitor::setSettings(const StatusSettings &settings)
{
    const StatusSettings previous = std::exchange(m_settings, settings);
    saveSettings(m_settings);
    if (previous.showDisk != m_settings.showDisk || previous.showNetwork != m_settings.showNetwork)
        writeFeed();
    refresh(m_options.changeDelay);
    Q_EMIT settingsChanged();
}

void StatusMonitor::refresh(std::chrono::milliseconds delay)
{
    const StatusSettings copy = m_settings;
    const quint64 generation = ++m_generation;
    // Nothing is cancelled: a superseded request ends at its next generation test.
    QTimer::singleShot(std::max(delay, std::chrono::milliseconds(0)), Qt::PreciseTimer, this,
                       [this, copy, generation, delay] {
                           if (delay.count() > 0 && generation != m_generation)
                               return;
                           publishWhenCurrent(m_options.probe(copy), generation);
                       });
}

void StatusMonitor::publishWhenCurrent(QFuture<WidgetStatus> future, quint64 generation)
{
    auto *watcher = new QFutureWatcher<WidgetStatus>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation || watcher->isCanceled()
            || watcher->future().resultCount() == 0)
            return;
        const WidgetStatus result = watcher->result();
        if (result == m_status)
            return;
        m_status = result;
        writeFeed();
    });
    watcher->setFuture(std::move(future));
}

void StatusMonitor::writeFeed()
{
    m_options.writeFeed();
}
