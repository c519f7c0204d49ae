#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

// A stand-in for the widget host on the session bus: owns the host's name and object and records
// the kind of every ReloadTimelines call instead of rebuilding anything. Needs a session bus.
class RecordingWidgetHost : public QObject
{
    Q_OBJECT
public:
    RecordingWidgetHost();
    ~RecordingWidgetHost() override;

    // Whether the stand-in owns the host's name and object on the bus.
    bool isRegistered() const { return m_registered; }

    QStringList kinds;
    // Runs inside each call, to look at the state of the moment.
    std::function<void(const QString &kind)> onReload;

public Q_SLOTS:
    void ReloadTimelines(const QString &kind);

private:
    bool m_registered = false;
};
