#pragma once

#include <QString>

// Immediate user notifications titled with the product name.
namespace Notifier {

// Posts `text` as a notification titled "Zandrit" and returns at once; when the desktop does
// not allow notifications it is dropped silently.
void post(const QString &text);

} // namespace Notifier
