#pragma once

#include "app/scenes.h"
#include "core/store.h"
#include "support/capturinglog.h"
#include "support/recordingloginitem.h"
#include "support/testhome.h"
#include "support/testhotkeys.h"

// Zandrit's windows over a store in a fresh HOME, with what opening them touches of the system
// recorded instead: the log, the login item and the hot keys.
struct ScenesFixture
{
    TestHome home;
    CapturingLog log;
    RecordingLoginItem login;
    TestHotKeys hotKeys;
    Store store{Store::defaultFilePath()};
    Scenes scenes{store};
};
