#pragma once

#include "platform/keycombo.h"

#include <QKeyCombination>
#include <QtCore/qnamespace.h>
#include <QtGlobal>
#include <optional>

// Translation between the stored KeyCombo (Carbon virtual key codes and Carbon modifier bits)
// and what the desktop delivers: X11 key symbols and modifier masks, and Qt key events.
// Pure functions; the keys covered are the letters, digits, punctuation and keypad of the ANSI
// layout, F1-F20, arrows, Return, Tab, Space, Escape, Backspace, forward delete, Insert/Help and
// Home/End/Page Up/Page Down.
namespace KeyTranslation {

// The Carbon modifier bits that a shortcut may hold.
namespace Carbon {
constexpr int commandKey = 256;
constexpr int shiftKey = 512;
constexpr int optionKey = 2048;
constexpr int controlKey = 4096;
} // namespace Carbon

// The X11 key symbol of a Carbon key code (letters as their lower-case symbol, keypad keys as
// their KP_ symbol); nothing for a code outside the table.
std::optional<quint32> keysymForCarbonKey(qint64 carbonKeyCode);

// The Carbon key code of an X11 key symbol; upper- and lower-case letters give the same code,
// and the keypad's NumLock-off symbols give the keypad keys. Nothing for an unknown symbol.
std::optional<int> carbonKeyForKeysym(quint32 keysym);

// The X11 modifier mask for Carbon modifier bits: command -> Mod4 (Super), shift -> Shift,
// option -> Mod1 (Alt), control -> Control. Other Carbon bits are ignored.
quint16 x11ModifiersForCarbon(qint64 carbonModifiers);

// The Carbon modifier bits for an X11 modifier mask; bits other than Shift, Control, Mod1 and
// Mod4 (locks, buttons, keyboard group) are ignored.
int carbonModifiersForX11(quint16 x11Modifiers);

// The shortcut a Qt key event stands for, as the shortcut recorder takes it: Control -> control,
// Meta (Super on X11) -> command, Alt -> option, Shift -> shift. Shifted symbols of the ANSI
// layout ("!", "?", "{" ...) give their key; with the keypad modifier, digits, operators and
// the NumLock-off navigation keys give keypad keys. Nothing for a modifier key alone or a key
// outside the table.
std::optional<KeyCombo> keyComboForQtKey(int key, Qt::KeyboardModifiers modifiers);

// The Qt key and modifiers of a stored shortcut, the reverse of keyComboForQtKey (keypad keys
// with Qt::KeypadModifier), for showing it the way the desktop writes shortcuts. Nothing for a
// key code outside the table.
std::optional<QKeyCombination> qtKeyForKeyCombo(const KeyCombo &combo);

} // namespace KeyTranslation
