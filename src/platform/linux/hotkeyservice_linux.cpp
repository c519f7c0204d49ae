#include "platform/storedhotkeys.h"

std::unique_ptr<HotKeyService> HotKeyService::createDefault()
{
    return std::make_unique<StoredHotKeys>();
}
