#pragma once

class QWidget;

// The keys every window of the application closes with.
namespace WindowKeys {

// Escape and Ctrl+W close the window of `widget` (as its close button does) while the focus is
// anywhere in it. A key that a control takes first (an open pop-up list, the shortcut recorder
// while it records) stays that control's.
void closeOnEscape(QWidget *widget);

} // namespace WindowKeys
