#pragma once

#include "platform/storedhotkeys.h"

// Settings-backed hot keys of the current test HOME, installed as the shared service while the
// object lives. Made after the TestHome, so its settings file lies inside it.
class TestHotKeys final : public StoredHotKeys
{
public:
    TestHotKeys()
        : m_scope(this)
    {
    }

private:
    ScopedService<HotKeyService> m_scope;
};
