#include "platform/keytranslation.h"

#include <X11/keysym.h>
#include <xcb/xproto.h>

#include <array>

namespace KeyTranslation {
namespace {

// One key: its Carbon virtual key code, its X11 key symbol and the Qt key it arrives as
// (`keypad`: together with Qt::KeypadModifier).
struct Key
{
    int carbon;
    quint32 keysym;
    int qt;
    bool keypad;
};

constexpr std::array keys{
    // Letters (the Carbon codes follow the ANSI key positions).
    Key{0x00, XK_a, Qt::Key_A, false},
    Key{0x01, XK_s, Qt::Key_S, false},
    Key{0x02, XK_d, Qt::Key_D, false},
    Key{0x03, XK_f, Qt::Key_F, false},
    Key{0x04, XK_h, Qt::Key_H, false},
    Key{0x05, XK_g, Qt::Key_G, false},
    Key{0x06, XK_z, Qt::Key_Z, false},
    Key{0x07, XK_x, Qt::Key_X, false},
    Key{0x08, XK_c, Qt::Key_C, false},
    Key{0x09, XK_v, Qt::Key_V, false},
    Key{0x0B, XK_b, Qt::Key_B, false},
    Key{0x0C, XK_q, Qt::Key_Q, false},
    Key{0x0D, XK_w, Qt::Key_W, false},
    Key{0x0E, XK_e, Qt::Key_E, false},
    Key{0x0F, XK_r, Qt::Key_R, false},
    Key{0x10, XK_y, Qt::Key_Y, false},
    Key{0x11, XK_t, Qt::Key_T, false},
    Key{0x1F, XK_o, Qt::Key_O, false},
    Key{0x20, XK_u, Qt::Key_U, false},
    Key{0x22, XK_i, Qt::Key_I, false},
    Key{0x23, XK_p, Qt::Key_P, false},
    Key{0x25, XK_l, Qt::Key_L, false},
    Key{0x26, XK_j, Qt::Key_J, false},
    Key{0x28, XK_k, Qt::Key_K, false},
    Key{0x2D, XK_n, Qt::Key_N, false},
    Key{0x2E, XK_m, Qt::Key_M, false},
    // Digits of the main block.
    Key{0x12, XK_1, Qt::Key_1, false},
    Key{0x13, XK_2, Qt::Key_2, false},
    Key{0x14, XK_3, Qt::Key_3, false},
    Key{0x15, XK_4, Qt::Key_4, false},
    Key{0x17, XK_5, Qt::Key_5, false},
    Key{0x16, XK_6, Qt::Key_6, false},
    Key{0x1A, XK_7, Qt::Key_7, false},
    Key{0x1C, XK_8, Qt::Key_8, false},
    Key{0x19, XK_9, Qt::Key_9, false},
    Key{0x1D, XK_0, Qt::Key_0, false},
    // Punctuation of the ANSI layout.
    Key{0x18, XK_equal, Qt::Key_Equal, false},
    Key{0x1B, XK_minus, Qt::Key_Minus, false},
    Key{0x1E, XK_bracketright, Qt::Key_BracketRight, false},
    Key{0x21, XK_bracketleft, Qt::Key_BracketLeft, false},
    Key{0x27, XK_apostrophe, Qt::Key_Apostrophe, false},
    Key{0x29, XK_semicolon, Qt::Key_Semicolon, false},
    Key{0x2A, XK_backslash, Qt::Key_Backslash, false},
    Key{0x2B, XK_comma, Qt::Key_Comma, false},
    Key{0x2C, XK_slash, Qt::Key_Slash, false},
    Key{0x2F, XK_period, Qt::Key_Period, false},
    Key{0x32, XK_grave, Qt::Key_QuoteLeft, false},
    // Editing and navigation. Carbon's "Delete" (0x33) is the backspace key; 0x75 deletes
    // forward; the Help key sits where PC keyboards have Insert.
    Key{0x24, XK_Return, Qt::Key_Return, false},
    Key{0x30, XK_Tab, Qt::Key_Tab, false},
    Key{0x31, XK_space, Qt::Key_Space, false},
    Key{0x33, XK_BackSpace, Qt::Key_Backspace, false},
    Key{0x35, XK_Escape, Qt::Key_Escape, false},
    Key{0x75, XK_Delete, Qt::Key_Delete, false},
    Key{0x72, XK_Insert, Qt::Key_Insert, false},
    Key{0x73, XK_Home, Qt::Key_Home, false},
    Key{0x77, XK_End, Qt::Key_End, false},
    Key{0x74, XK_Prior, Qt::Key_PageUp, false},
    Key{0x79, XK_Next, Qt::Key_PageDown, false},
    Key{0x7B, XK_Left, Qt::Key_Left, false},
    Key{0x7C, XK_Right, Qt::Key_Right, false},
    Key{0x7D, XK_Down, Qt::Key_Down, false},
    Key{0x7E, XK_Up, Qt::Key_Up, false},
    // Function keys.
    Key{0x7A, XK_F1, Qt::Key_F1, false},
    Key{0x78, XK_F2, Qt::Key_F2, false},
    Key{0x63, XK_F3, Qt::Key_F3, false},
    Key{0x76, XK_F4, Qt::Key_F4, false},
    Key{0x60, XK_F5, Qt::Key_F5, false},
    Key{0x61, XK_F6, Qt::Key_F6, false},
    Key{0x62, XK_F7, Qt::Key_F7, false},
    Key{0x64, XK_F8, Qt::Key_F8, false},
    Key{0x65, XK_F9, Qt::Key_F9, false},
    Key{0x6D, XK_F10, Qt::Key_F10, false},
    Key{0x67, XK_F11, Qt::Key_F11, false},
    Key{0x6F, XK_F12, Qt::Key_F12, false},
    Key{0x69, XK_F13, Qt::Key_F13, false},
    Key{0x6B, XK_F14, Qt::Key_F14, false},
    Key{0x71, XK_F15, Qt::Key_F15, false},
    Key{0x6A, XK_F16, Qt::Key_F16, false},
    Key{0x40, XK_F17, Qt::Key_F17, false},
    Key{0x4F, XK_F18, Qt::Key_F18, false},
    Key{0x50, XK_F19, Qt::Key_F19, false},
    Key{0x5A, XK_F20, Qt::Key_F20, false},
    // Keypad. Its Clear key is where PC keypads have NumLock; X11 and Qt call it Clear.
    Key{0x41, XK_KP_Decimal, Qt::Key_Period, true},
    Key{0x43, XK_KP_Multiply, Qt::Key_Asterisk, true},
    Key{0x45, XK_KP_Add, Qt::Key_Plus, true},
    Key{0x47, XK_Clear, Qt::Key_Clear, false},
    Key{0x4B, XK_KP_Divide, Qt::Key_Slash, true},
    Key{0x4C, XK_KP_Enter, Qt::Key_Enter, true},
    Key{0x4E, XK_KP_Subtract, Qt::Key_Minus, true},
    Key{0x51, XK_KP_Equal, Qt::Key_Equal, true},
    Key{0x52, XK_KP_0, Qt::Key_0, true},
    Key{0x53, XK_KP_1, Qt::Key_1, true},
    Key{0x54, XK_KP_2, Qt::Key_2, true},
    Key{0x55, XK_KP_3, Qt::Key_3, true},
    Key{0x56, XK_KP_4, Qt::Key_4, true},
    Key{0x57, XK_KP_5, Qt::Key_5, true},
    Key{0x58, XK_KP_6, Qt::Key_6, true},
    Key{0x59, XK_KP_7, Qt::Key_7, true},
    Key{0x5B, XK_KP_8, Qt::Key_8, true},
    Key{0x5C, XK_KP_9, Qt::Key_9, true},
};

// Further symbols and Qt keys that stand for a key of the table.
struct Alias
{
    int carbon;
    quint32 keysym; // 0: no symbol alias
    int qt;         // 0: no Qt alias
    bool keypad;
};

constexpr std::array aliases{
    // The keypad with NumLock off.
    Alias{0x52, XK_KP_Insert, Qt::Key_Insert, true},
    Alias{0x53, XK_KP_End, Qt::Key_End, true},
    Alias{0x54, XK_KP_Down, Qt::Key_Down, true},
    Alias{0x55, XK_KP_Next, Qt::Key_PageDown, true},
    Alias{0x56, XK_KP_Left, Qt::Key_Left, true},
    Alias{0x57, XK_KP_Begin, Qt::Key_Clear, true},
    Alias{0x58, XK_KP_Right, Qt::Key_Right, true},
    Alias{0x59, XK_KP_Home, Qt::Key_Home, true},
    Alias{0x5B, XK_KP_Up, Qt::Key_Up, true},
    Alias{0x5C, XK_KP_Prior, Qt::Key_PageUp, true},
    Alias{0x41, XK_KP_Delete, Qt::Key_Delete, true},
    Alias{0x41, XK_KP_Separator, Qt::Key_Comma, true},
    // Shift+Tab.
    Alias{0x30, XK_ISO_Left_Tab, Qt::Key_Backtab, false},
    // Enter outside the keypad.
    Alias{0x24, 0, Qt::Key_Enter, false},
    // What Shift gives on the ANSI layout.
    Alias{0x12, 0, Qt::Key_Exclam, false},
    Alias{0x13, 0, Qt::Key_At, false},
    Alias{0x14, 0, Qt::Key_NumberSign, false},
    Alias{0x15, 0, Qt::Key_Dollar, false},
    Alias{0x17, 0, Qt::Key_Percent, false},
    Alias{0x16, 0, Qt::Key_AsciiCircum, false},
    Alias{0x1A, 0, Qt::Key_Ampersand, false},
    Alias{0x1C, 0, Qt::Key_Asterisk, false},
    Alias{0x19, 0, Qt::Key_ParenLeft, false},
    Alias{0x1D, 0, Qt::Key_ParenRight, false},
    Alias{0x18, 0, Qt::Key_Plus, false},
    Alias{0x1B, 0, Qt::Key_Underscore, false},
    Alias{0x1E, 0, Qt::Key_BraceRight, false},
    Alias{0x21, 0, Qt::Key_BraceLeft, false},
    Alias{0x27, 0, Qt::Key_QuoteDbl, false},
    Alias{0x29, 0, Qt::Key_Colon, false},
    Alias{0x2A, 0, Qt::Key_Bar, false},
    Alias{0x2B, 0, Qt::Key_Less, false},
    Alias{0x2C, 0, Qt::Key_Question, false},
    Alias{0x2F, 0, Qt::Key_Greater, false},
    Alias{0x32, 0, Qt::Key_AsciiTilde, false},
};

struct Modifier
{
    int carbon;
    quint16 x11;
    Qt::KeyboardModifier qt;
};

constexpr std::array modifiers{
    Modifier{Carbon::commandKey, XCB_MOD_MASK_4, Qt::MetaModifier},
    Modifier{Carbon::shiftKey, XCB_MOD_MASK_SHIFT, Qt::ShiftModifier},
    Modifier{Carbon::optionKey, XCB_MOD_MASK_1, Qt::AltModifier},
    Modifier{Carbon::controlKey, XCB_MOD_MASK_CONTROL, Qt::ControlModifier},
};

std::optional<int> carbonKeyForQt(int key, bool keypad)
{
    for (const Key &entry : keys) {
        if (entry.qt == key && entry.keypad == keypad)
            return entry.carbon;
    }
    for (const Alias &alias : aliases) {
        if (alias.qt == key && alias.keypad == keypad)
            return alias.carbon;
    }
    return std::nullopt;
}

} // namespace

std::optional<quint32> keysymForCarbonKey(qint64 carbonKeyCode)
{
    for (const Key &entry : keys) {
        if (entry.carbon == carbonKeyCode)
            return entry.keysym;
    }
    return std::nullopt;
}

std::optional<int> carbonKeyForKeysym(quint32 keysym)
{
    if (keysym >= XK_A && keysym <= XK_Z)
        keysym += XK_a - XK_A;
    for (const Key &entry : keys) {
        if (entry.keysym == keysym)
            return entry.carbon;
    }
    for (const Alias &alias : aliases) {
        if (alias.keysym != 0 && alias.keysym == keysym)
            return alias.carbon;
    }
    return std::nullopt;
}

quint16 x11ModifiersForCarbon(qint64 carbonModifiers)
{
    quint16 mask = 0;
    for (const Modifier &modifier : modifiers) {
        if (carbonModifiers & modifier.carbon)
            mask |= modifier.x11;
    }
    return mask;
}

int carbonModifiersForX11(quint16 x11Modifiers)
{
    int bits = 0;
    for (const Modifier &modifier : modifiers) {
        if (x11Modifiers & modifier.x11)
            bits |= modifier.carbon;
    }
    return bits;
}

std::optional<KeyCombo> keyComboForQtKey(int key, Qt::KeyboardModifiers qtModifiers)
{
    std::optional<int> code;
    if (qtModifiers & Qt::KeypadModifier)
        code = carbonKeyForQt(key, true);
    if (!code)
        code = carbonKeyForQt(key, false);
    if (!code)
        return std::nullopt;
    int bits = 0;
    for (const Modifier &modifier : modifiers) {
        if (qtModifiers & modifier.qt)
            bits |= modifier.carbon;
    }
    return KeyCombo{*code, bits};
}

std::optional<QKeyCombination> qtKeyForKeyCombo(const KeyCombo &combo)
{
    for (const Key &entry : keys) {
        if (entry.carbon != combo.carbonKeyCode)
            continue;
        Qt::KeyboardModifiers qtModifiers = entry.keypad ? Qt::KeypadModifier : Qt::NoModifier;
        for (const Modifier &modifier : modifiers) {
            if (combo.carbonModifiers & modifier.carbon)
                qtModifiers |= modifier.qt;
        }
        return QKeyCombination(qtModifiers, Qt::Key(entry.qt));
    }
    return std::nullopt;
}

} // namespace KeyTranslation
