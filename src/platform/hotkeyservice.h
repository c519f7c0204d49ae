#pragma once

#include "platform/keycombo.h"
#include "platform/service.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Named system-wide keyboard shortcuts. A name ("item-<UUID>") maps to at most one KeyCombo,
// kept across launches in the application's settings.
class HotKeyService
{
public:
    // Whether the hot key of a name works.
    enum class State {
        None,        // no shortcut is stored under the name
        Active,      // the combination works system-wide
        Taken,       // another program holds the combination: stored, but not active
        Failed,      // stored, but not active for another reason (e.g. no such key here)
        Unsupported, // stored; this desktop gives no system-wide keys to applications
    };

    virtual ~HotKeyService() = default;

    // The shortcut stored for `name`, or nothing.
    virtual std::optional<KeyCombo> shortcut(const QString &name) const = 0;

    // Stores `combo` under `name` and makes its hot key active with that combination; nothing
    // removes the stored value and deactivates the hot key.
    virtual void setShortcut(const std::optional<KeyCombo> &combo, const QString &name) = 0;

    // Whether the hot key of `name` works, as of the last store or start.
    virtual State state(const QString &name) const = 0;

    // For each name removes the stored value and deactivates its hot key.
    virtual void reset(const QStringList &names) = 0;

    // Adds a handler that runs on the main thread each time the combination of `name` is
    // released while its hot key is active. Handlers of one name accumulate.
    virtual void onKeyUp(const QString &name, std::function<void()> handler) = 0;

    // Gives every system-wide key back until the matching resume(), so that the keys reach the
    // focused window (the editor's recorder) as typed, and no handler runs. Pauses nest; the
    // last resume() takes every stored shortcut again (a combination that another program took
    // meanwhile is then reported as taken). Values stored while paused take effect at resume().
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isPaused() const = 0;
    // A number that changes whenever a value is stored or reset, by anyone: equal numbers mean
    // that nothing was stored in between.
    virtual quint64 revision() const = 0;

    static HotKeyService &shared() { return Service<HotKeyService>::shared(); }
    static std::unique_ptr<HotKeyService> createDefault();
};
