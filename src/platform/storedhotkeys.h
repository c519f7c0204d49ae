#pragma once

#include "platform/hotkeyservice.h"

#include <QHash>
#include <QList>
#include <memory>

class QSettings;

// The part of the hot-key service that every desktop shares: the named shortcuts kept in the
// application's settings (group "shortcuts", one JSON object per name) and the key-up handlers.
// Stored values reach the settings file once per turn of the event loop (and when the service
// ends), however many are stored: a start that stores thousands writes the file once.
// Subclasses activate and deactivate the system-wide keys; this class alone keeps the values
// and activates nothing.
class StoredHotKeys : public HotKeyService
{
public:
    StoredHotKeys();
    ~StoredHotKeys() override;

    std::optional<KeyCombo> shortcut(const QString &name) const override;
    void setShortcut(const std::optional<KeyCombo> &combo, const QString &name) override;
    // Unsupported for every stored name: this class activates nothing.
    State state(const QString &name) const override;
    void reset(const QStringList &names) override;
    void onKeyUp(const QString &name, std::function<void()> handler) override;
    void pause() override;
    void resume() override;
    bool isPaused() const override { return m_pauses > 0; }
    quint64 revision() const override { return m_revision; }

    // Runs the handlers of `name` in the order they were added. Main thread.
    void fireKeyUp(const QString &name) const;

protected:
    // Called after a value was stored; `combo` is the new value (nothing: deactivate).
    virtual void apply(const QString &name, const std::optional<KeyCombo> &combo);

    // Called when the first pause() begins and when the last resume() ends it.
    virtual void suspend() {}
    virtual void restore() {}

    // Every stored name with its value, for activating them all at start.
    QList<std::pair<QString, KeyCombo>> storedShortcuts() const;

private:
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QList<std::function<void()>>> m_handlers;
    int m_pauses = 0;
    quint64 m_revision = 0;
};
