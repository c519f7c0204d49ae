// The translation between stored shortcuts (Carbon key codes and modifier bits) and X11 key
// symbols, X11 modifier masks and Qt key events. The key table below is written out from the
// Carbon and X11 numbering independently of the code, and every key is checked both ways.

#include "platform/keytranslation.h"

#include <QKeySequence>
#include <QSet>
#include <QTest>
#include <X11/keysym.h>
#include <xcb/xproto.h>

using namespace KeyTranslation;

Q_DECLARE_METATYPE(std::optional<KeyCombo>)

namespace {

struct Row
{
    const char *name;
    int carbon;
    quint32 keysym;
    int qtKey;
    bool keypad;
};

// kVK_* virtual key codes of the Carbon event interface.
const Row table[] = {
    {"A", 0x00, XK_a, Qt::Key_A, false},
    {"S", 0x01, XK_s, Qt::Key_S, false},
    {"D", 0x02, XK_d, Qt::Key_D, false},
    {"F", 0x03, XK_f, Qt::Key_F, false},
    {"H", 0x04, XK_h, Qt::Key_H, false},
    {"G", 0x05, XK_g, Qt::Key_G, false},
    {"Z", 0x06, XK_z, Qt::Key_Z, false},
    {"X", 0x07, XK_x, Qt::Key_X, false},
    {"C", 0x08, XK_c, Qt::Key_C, false},
    {"V", 0x09, XK_v, Qt::Key_V, false},
    {"B", 0x0B, XK_b, Qt::Key_B, false},
    {"Q", 0x0C, XK_q, Qt::Key_Q, false},
    {"W", 0x0D, XK_w, Qt::Key_W, false},
    {"E", 0x0E, XK_e, Qt::Key_E, false},
    {"R", 0x0F, XK_r, Qt::Key_R, false},
    {"Y", 0x10, XK_y, Qt::Key_Y, false},
    {"T", 0x11, XK_t, Qt::Key_T, false},
    {"1", 0x12, XK_1, Qt::Key_1, false},
    {"2", 0x13, XK_2, Qt::Key_2, false},
    {"3", 0x14, XK_3, Qt::Key_3, false},
    {"4", 0x15, XK_4, Qt::Key_4, false},
    {"6", 0x16, XK_6, Qt::Key_6, false},
    {"5", 0x17, XK_5, Qt::Key_5, false},
    {"Equal", 0x18, XK_equal, Qt::Key_Equal, false},
    {"9", 0x19, XK_9, Qt::Key_9, false},
    {"7", 0x1A, XK_7, Qt::Key_7, false},
    {"Minus", 0x1B, XK_minus, Qt::Key_Minus, false},
    {"8", 0x1C, XK_8, Qt::Key_8, false},
    {"0", 0x1D, XK_0, Qt::Key_0, false},
    {"RightBracket", 0x1E, XK_bracketright, Qt::Key_BracketRight, false},
    {"O", 0x1F, XK_o, Qt::Key_O, false},
    {"U", 0x20, XK_u, Qt::Key_U, false},
    {"LeftBracket", 0x21, XK_bracketleft, Qt::Key_BracketLeft, false},
    {"I", 0x22, XK_i, Qt::Key_I, false},
    {"P", 0x23, XK_p, Qt::Key_P, false},
    {"Return", 0x24, XK_Return, Qt::Key_Return, false},
    {"L", 0x25, XK_l, Qt::Key_L, false},
    {"J", 0x26, XK_j, Qt::Key_J, false},
    {"Quote", 0x27, XK_apostrophe, Qt::Key_Apostrophe, false},
    {"K", 0x28, XK_k, Qt::Key_K, false},
    {"Semicolon", 0x29, XK_semicolon, Qt::Key_Semicolon, false},
    {"Backslash", 0x2A, XK_backslash, Qt::Key_Backslash, false},
    {"Comma", 0x2B, XK_comma, Qt::Key_Comma, false},
    {"Slash", 0x2C, XK_slash, Qt::Key_Slash, false},
    {"N", 0x2D, XK_n, Qt::Key_N, false},
    {"M", 0x2E, XK_m, Qt::Key_M, false},
    {"Period", 0x2F, XK_period, Qt::Key_Period, false},
    {"Tab", 0x30, XK_Tab, Qt::Key_Tab, false},
    {"Space", 0x31, XK_space, Qt::Key_Space, false},
    {"Grave", 0x32, XK_grave, Qt::Key_QuoteLeft, false},
    {"Delete (backspace)", 0x33, XK_BackSpace, Qt::Key_Backspace, false},
    {"Escape", 0x35, XK_Escape, Qt::Key_Escape, false},
    {"F17", 0x40, XK_F17, Qt::Key_F17, false},
    {"KeypadDecimal", 0x41, XK_KP_Decimal, Qt::Key_Period, true},
    {"KeypadMultiply", 0x43, XK_KP_Multiply, Qt::Key_Asterisk, true},
    {"KeypadPlus", 0x45, XK_KP_Add, Qt::Key_Plus, true},
    {"KeypadClear", 0x47, XK_Clear, Qt::Key_Clear, false},
    {"KeypadDivide", 0x4B, XK_KP_Divide, Qt::Key_Slash, true},
    {"KeypadEnter", 0x4C, XK_KP_Enter, Qt::Key_Enter, true},
    {"KeypadMinus", 0x4E, XK_KP_Subtract, Qt::Key_Minus, true},
    {"F18", 0x4F, XK_F18, Qt::Key_F18, false},
    {"F19", 0x50, XK_F19, Qt::Key_F19, false},
    {"KeypadEquals", 0x51, XK_KP_Equal, Qt::Key_Equal, true},
    {"Keypad0", 0x52, XK_KP_0, Qt::Key_0, true},
    {"Keypad1", 0x53, XK_KP_1, Qt::Key_1, true},
    {"Keypad2", 0x54, XK_KP_2, Qt::Key_2, true},
    {"Keypad3", 0x55, XK_KP_3, Qt::Key_3, true},
    {"Keypad4", 0x56, XK_KP_4, Qt::Key_4, true},
    {"Keypad5", 0x57, XK_KP_5, Qt::Key_5, true},
    {"Keypad6", 0x58, XK_KP_6, Qt::Key_6, true},
    {"Keypad7", 0x59, XK_KP_7, Qt::Key_7, true},
    {"F20", 0x5A, XK_F20, Qt::Key_F20, false},
    {"Keypad8", 0x5B, XK_KP_8, Qt::Key_8, true},
    {"Keypad9", 0x5C, XK_KP_9, Qt::Key_9, true},
    {"F5", 0x60, XK_F5, Qt::Key_F5, false},
    {"F6", 0x61, XK_F6, Qt::Key_F6, false},
    {"F7", 0x62, XK_F7, Qt::Key_F7, false},
    {"F3", 0x63, XK_F3, Qt::Key_F3, false},
    {"F8", 0x64, XK_F8, Qt::Key_F8, false},
    {"F9", 0x65, XK_F9, Qt::Key_F9, false},
    {"F11", 0x67, XK_F11, Qt::Key_F11, false},
    {"F13", 0x69, XK_F13, Qt::Key_F13, false},
    {"F16", 0x6A, XK_F16, Qt::Key_F16, false},
    {"F14", 0x6B, XK_F14, Qt::Key_F14, false},
    {"F10", 0x6D, XK_F10, Qt::Key_F10, false},
    {"F12", 0x6F, XK_F12, Qt::Key_F12, false},
    {"F15", 0x71, XK_F15, Qt::Key_F15, false},
    {"Help (Insert)", 0x72, XK_Insert, Qt::Key_Insert, false},
    {"Home", 0x73, XK_Home, Qt::Key_Home, false},
    {"PageUp", 0x74, XK_Prior, Qt::Key_PageUp, false},
    {"ForwardDelete", 0x75, XK_Delete, Qt::Key_Delete, false},
    {"F4", 0x76, XK_F4, Qt::Key_F4, false},
    {"End", 0x77, XK_End, Qt::Key_End, false},
    {"F2", 0x78, XK_F2, Qt::Key_F2, false},
    {"PageDown", 0x79, XK_Next, Qt::Key_PageDown, false},
    {"F1", 0x7A, XK_F1, Qt::Key_F1, false},
    {"LeftArrow", 0x7B, XK_Left, Qt::Key_Left, false},
    {"RightArrow", 0x7C, XK_Right, Qt::Key_Right, false},
    {"DownArrow", 0x7D, XK_Down, Qt::Key_Down, false},
    {"UpArrow", 0x7E, XK_Up, Qt::Key_Up, false},
};

constexpr int command = 256, shift = 512, option = 2048, control = 4096;

} // namespace

class TestKeyTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKey_data()
    {
        QTest::addColumn<int>("carbon");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        for (const Row &row : table)
            QTest::newRow(row.name) << row.carbon << row.keysym << row.qtKey << row.keypad;
    }

    void everyKey()
    {
        QFETCH(int, carbon);
        QFETCH(quint32, keysym);
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QCOMPARE(keysymForCarbonKey(carbon), std::optional<quint32>(keysym));
        QCOMPARE(carbonKeyForKeysym(keysym), std::optional<int>(carbon));
        const Qt::KeyboardModifiers modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        QCOMPARE(keyComboForQtKey(qtKey, modifiers), std::optional<KeyCombo>(KeyCombo{carbon, 0}));
        // And back, with the modifiers, for showing a stored shortcut.
        QCOMPARE(qtKeyForKeyCombo(KeyCombo{carbon, control + option}),
                 std::optional<QKeyCombination>(QKeyCombination(
                     modifiers | Qt::ControlModifier | Qt::AltModifier, Qt::Key(qtKey))));
    }

    // A stored shortcut as the desktop writes it.
    void shownAsTheDesktopWritesIt_data()
    {
        QTest::addColumn<int>("carbon");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ctrl+Alt+K") << 0x28 << control + option << QStringLiteral("Ctrl+Alt+K");
        QTest::newRow("all four") << 0x60 << command + shift + option + control
                                  << QStringLiteral("Meta+Ctrl+Alt+Shift+F5");
        QTest::newRow("keypad") << 0x53 << control << QStringLiteral("Ctrl+Num+1");
        QTest::newRow("bits outside the four")
            << 0x31 << (1024 | command) << QStringLiteral("Meta+Space");
    }

    void shownAsTheDesktopWritesIt()
    {
        QFETCH(int, carbon);
        QFETCH(int, bits);
        QFETCH(QString, text);
        const auto key = qtKeyForKeyCombo(KeyCombo{carbon, bits});
        QVERIFY(key);
        QCOMPARE(QKeySequence(*key).toString(QKeySequence::NativeText), text);
    }

    // No code outside the table above gives a symbol: the table is the whole translation.
    void nothingBeyondTheTable()
    {
        QSet<int> listed;
        for (const Row &row : table)
            listed.insert(row.carbon);
        for (int code = -1; code <= 0x100; ++code) {
            QCOMPARE(keysymForCarbonKey(code).has_value(), listed.contains(code));
            QCOMPARE(qtKeyForKeyCombo(KeyCombo{code, control}).has_value(), listed.contains(code));
        }
    }

    // Stored numbers are 64-bit: a code or mask beyond 32 bits is never cut down to one that
    // names a key or a modifier.
    void numbersBeyond32Bits()
    {
        QCOMPARE(keysymForCarbonKey(0x100000028LL), std::nullopt);
        QCOMPARE(keysymForCarbonKey(-0xFFFFFFD8LL), std::nullopt); // -0xFFFFFFD8 is 0x28 in 32 bits
        QCOMPARE(int(x11ModifiersForCarbon(0x100000000LL)), 0);
        QCOMPARE(int(x11ModifiersForCarbon(0x100000000LL | control)), int(XCB_MOD_MASK_CONTROL));
    }

    void otherKeysyms_data()
    {
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<std::optional<int>>("carbon");
        QTest::newRow("upper-case K") << quint32(XK_K) << std::optional<int>(0x28);
        QTest::newRow("upper-case A") << quint32(XK_A) << std::optional<int>(0x00);
        QTest::newRow("Shift+Tab") << quint32(XK_ISO_Left_Tab) << std::optional<int>(0x30);
        QTest::newRow("keypad 0, NumLock off") << quint32(XK_KP_Insert) << std::optional<int>(0x52);
        QTest::newRow("keypad 5, NumLock off") << quint32(XK_KP_Begin) << std::optional<int>(0x57);
        QTest::newRow("keypad 7, NumLock off") << quint32(XK_KP_Home) << std::optional<int>(0x59);
        QTest::newRow("keypad 9, NumLock off") << quint32(XK_KP_Prior) << std::optional<int>(0x5C);
        QTest::newRow("keypad comma, NumLock off")
            << quint32(XK_KP_Delete) << std::optional<int>(0x41);
        QTest::newRow("keypad separator") << quint32(XK_KP_Separator) << std::optional<int>(0x41);
        QTest::newRow("Control") << quint32(XK_Control_L) << std::optional<int>();
        QTest::newRow("Super") << quint32(XK_Super_L) << std::optional<int>();
        QTest::newRow("NumLock") << quint32(XK_Num_Lock) << std::optional<int>();
        QTest::newRow("e acute") << quint32(XK_eacute) << std::optional<int>();
        QTest::newRow("F21") << quint32(XK_F21) << std::optional<int>();
        QTest::newRow("no symbol") << quint32(0) << std::optional<int>();
    }

    void otherKeysyms()
    {
        QFETCH(quint32, keysym);
        QFETCH(std::optional<int>, carbon);
        QCOMPARE(carbonKeyForKeysym(keysym), carbon);
    }

    void modifiers_data()
    {
        QTest::addColumn<int>("carbon");
        QTest::addColumn<int>("x11");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("command: Super") << command << int(XCB_MOD_MASK_4);
        QTest::newRow("shift") << shift << int(XCB_MOD_MASK_SHIFT);
        QTest::newRow("option: Alt") << option << int(XCB_MOD_MASK_1);
        QTest::newRow("control") << control << int(XCB_MOD_MASK_CONTROL);
        QTest::newRow("control+option")
            << control + option << int(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        QTest::newRow("command+shift")
            << command + shift << int(XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT);
        QTest::newRow("all four") << command + shift + option + control
                                  << int(XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1
                                         | XCB_MOD_MASK_CONTROL);
    }

    void modifiers()
    {
        QFETCH(int, carbon);
        QFETCH(int, x11);
        QCOMPARE(int(x11ModifiersForCarbon(carbon)), x11);
        QCOMPARE(carbonModifiersForX11(quint16(x11)), carbon);
    }

    void modifierBitsOutsideTheFour_data()
    {
        QTest::addColumn<int>("carbon");
        QTest::addColumn<int>("x11");
        QTest::addColumn<int>("carbonBack");
        QTest::addColumn<int>("x11Back");
        // Carbon: alphaLock 1024, right shift 8192, right option 16384, right control 32768.
        QTest::newRow("Carbon caps lock") << (1024 | control) << int(XCB_MOD_MASK_CONTROL)
                                          << control << int(XCB_MOD_MASK_CONTROL);
        QTest::newRow("Carbon right-hand bits") << (8192 | 16384 | 32768 | 128) << 0 << 0 << 0;
        // X11: Lock, Mod2 (NumLock), Mod3, Mod5, a mouse button and the keyboard group bit.
        QTest::newRow("X11 locks, buttons, group")
            << control
            << int(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 | XCB_MOD_MASK_3
                   | XCB_MOD_MASK_5 | XCB_KEY_BUT_MASK_BUTTON_1 | 0x2000)
            << control << int(XCB_MOD_MASK_CONTROL);
    }

    void modifierBitsOutsideTheFour()
    {
        QFETCH(int, carbon);
        QFETCH(int, x11);
        QFETCH(int, carbonBack);
        QFETCH(int, x11Back);
        QCOMPARE(carbonModifiersForX11(quint16(x11)), carbonBack);
        QCOMPARE(int(x11ModifiersForCarbon(carbon)), x11Back);
    }

    void qtKeyEvents_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<KeyCombo>>("combo");
        const auto combo = [](int code, int bits) { return std::optional<KeyCombo>({code, bits}); };
        QTest::newRow("Ctrl+Alt+K")
            << int(Qt::Key_K) << (Qt::ControlModifier | Qt::AltModifier) << combo(0x28, 6144);
        QTest::newRow("Super+Space")
            << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::MetaModifier)
            << combo(0x31, command);
        QTest::newRow("all four") << int(Qt::Key_F5)
                                  << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier
                                      | Qt::MetaModifier)
                                  << combo(0x60, command + shift + option + control);
        QTest::newRow("group switch ignored")
            << int(Qt::Key_A) << (Qt::ControlModifier | Qt::GroupSwitchModifier)
            << combo(0x00, control);
        QTest::newRow("Shift+1 as !")
            << int(Qt::Key_Exclam) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << combo(0x12, shift);
        QTest::newRow("Shift+/ as ?")
            << int(Qt::Key_Question) << (Qt::ShiftModifier | Qt::ControlModifier)
            << combo(0x2C, shift + control);
        QTest::newRow("Shift+` as ~")
            << int(Qt::Key_AsciiTilde) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << combo(0x32, shift);
        QTest::newRow("Shift+[ as {")
            << int(Qt::Key_BraceLeft) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << combo(0x21, shift);
        QTest::newRow("Shift+= as +")
            << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier) << combo(0x18, shift);
        QTest::newRow("Shift+Tab")
            << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << combo(0x30, shift);
        QTest::newRow("Enter outside the keypad")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << combo(0x24, control);
        QTest::newRow("keypad + with Ctrl")
            << int(Qt::Key_Plus) << (Qt::KeypadModifier | Qt::ControlModifier)
            << combo(0x45, control);
        QTest::newRow("keypad 7, NumLock off")
            << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::KeypadModifier) << combo(0x59, 0);
        QTest::newRow("keypad 0, NumLock off")
            << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::KeypadModifier) << combo(0x52, 0);
        QTest::newRow("keypad 5, NumLock off")
            << int(Qt::Key_Clear) << Qt::KeyboardModifiers(Qt::KeypadModifier) << combo(0x57, 0);
        QTest::newRow("keypad comma, NumLock off")
            << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::KeypadModifier) << combo(0x41, 0);
        QTest::newRow("keypad separator")
            << int(Qt::Key_Comma) << Qt::KeyboardModifiers(Qt::KeypadModifier) << combo(0x41, 0);
        QTest::newRow("Home outside the keypad")
            << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::AltModifier) << combo(0x73, option);
        QTest::newRow("Control alone")
            << int(Qt::Key_Control) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << std::optional<KeyCombo>();
        QTest::newRow("Super alone") << int(Qt::Key_Meta) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                     << std::optional<KeyCombo>();
        QTest::newRow("Alt alone") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier)
                                   << std::optional<KeyCombo>();
        QTest::newRow("Shift alone")
            << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << std::optional<KeyCombo>();
        QTest::newRow("umlaut") << int(Qt::Key_Adiaeresis)
                                << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << std::optional<KeyCombo>();
        QTest::newRow("F21") << int(Qt::Key_F21) << Qt::KeyboardModifiers(Qt::ControlModifier)
                             << std::optional<KeyCombo>();
        QTest::newRow("unknown") << int(Qt::Key_unknown) << Qt::KeyboardModifiers()
                                 << std::optional<KeyCombo>();
    }

    void qtKeyEvents()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<KeyCombo>, combo);
        QCOMPARE(keyComboForQtKey(key, modifiers), combo);
    }
};

QTEST_MAIN(TestKeyTranslation)
#include "tst_keytranslation.moc"
