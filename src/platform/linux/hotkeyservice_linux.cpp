#include "platform/linux/x11hotkeys.h"
#include "platform/systemlog.h"

std::unique_ptr<HotKeyService> HotKeyService::createDefault()
{
    if (auto x11 = X11HotKeys::create())
        return x11;
    // Wayland and headless sessions offer no system-wide key grabs to an application.
    SystemLog::shared().write(QStringLiteral(
        "Zandrit: Keine X11-Anzeige: Tastenkürzel werden gespeichert, sind aber nicht aktiv"));
    return std::make_unique<StoredHotKeys>();
}
