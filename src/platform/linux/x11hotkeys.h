#pragma once

#include "platform/storedhotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// The hot-key service on an X11 display: each active shortcut is a passive key grab on the root
// window, one per NumLock/CapsLock state. The press is matched with the grabbed modifiers; the
// handlers run when that key is released (whatever the modifiers are by then), once per press
// however long the key is held. A grab the X server refuses leaves the shortcut stored but
// inactive and writes one log line naming it. While paused, nothing is grabbed and every key
// event passes through to the window it was meant for.
class X11HotKeys final : public StoredHotKeys, public QAbstractNativeEventFilter
{
public:
    // The service on Qt's X11 connection; nothing when the application does not run on X11.
    static std::unique_ptr<X11HotKeys> create();

    // Grabs every stored shortcut on `connection` (Qt's connection; events arrive through the
    // application's native event filters).
    explicit X11HotKeys(xcb_connection_t *connection);
    ~X11HotKeys() override;

    // Whether the shortcut of `name` holds its grabs (never while paused).
    bool isActive(const QString &name) const;

    // Active while the grabs are held (or, while paused, are to be taken again); Taken when the server refused a grab because another
    // program holds the combination; Failed for any other refusal or a key this keyboard lacks.
    State state(const QString &name) const override;

    // Takes the key presses and releases of active shortcuts; other events pass through.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    void apply(const QString &name, const std::optional<KeyCombo> &combo) override;
    // Paused: every grab is given back to the server and no key event is taken; restored:
    // every stored shortcut is grabbed anew.
    void suspend() override;
    void restore() override;

private:
    // One grabbed combination, without the lock modifiers.
    struct Grab
    {
        xcb_keycode_t keycode = 0;
        quint16 modifiers = 0;
        friend bool operator==(const Grab &, const Grab &) = default;
    };
    // A release whose handlers are about to run; an auto-repeat press at the same time
    // cancels the latest one.
    struct Release
    {
        Grab grab;
        xcb_timestamp_t time = 0;
        quint64 serial = 0;
    };

    void activate(const QString &name, const KeyCombo &combo);
    // The server's keyboard mapping, read once for all activations until the event loop's next
    // turn (a start activates thousands one after another).
    xcb_key_symbols_t *keySymbols();
    void deactivate(const QString &name);
    void ungrab(const QList<Grab> &grabs, const QString &except);
    bool keyPressed(const xcb_key_press_event_t &event);
    bool keyReleased(const xcb_key_release_event_t &event);
    void fire(const Grab &grab);

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    // Lock modifier states grabbed for each combination, and the bits ignored when a press is
    // matched; read from the server's modifier mapping at start.
    QList<quint16> m_lockVariants;
    quint16 m_lockMask = XCB_MOD_MASK_LOCK;
    QHash<QString, QList<Grab>> m_active;
    // Names whose last activation failed, and whether another program holds their keys.
    QHash<QString, bool> m_refused;
    std::optional<Grab> m_pressed;
    QList<Release> m_releases;
    quint64 m_releaseSerial = 0;
    xcb_key_symbols_t *m_keySymbols = nullptr;
    QObject m_context;
};
