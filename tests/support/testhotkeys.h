#pragma once

#include "platform/storedhotkeys.h"

#include <QSet>

// Settings-backed hot keys of the current test HOME, installed as the shared service while the
// object lives. Made after the TestHome, so its settings file lies inside it. It answers like a
// desktop with system-wide keys: a stored shortcut is active unless its combination is in
// `taken` (held by another program).
class TestHotKeys final : public StoredHotKeys
{
public:
    TestHotKeys()
        : m_scope(this)
    {
    }

    State state(const QString &name) const override
    {
        const auto combo = shortcut(name);
        if (!combo)
            return State::None;
        return taken.contains(*combo) ? State::Taken : State::Active;
    }

    // Combinations that another program holds.
    QSet<KeyCombo> taken;

private:
    ScopedService<HotKeyService> m_scope;
};
