#include "platform/linux/x11hotkeys.h"

#include "platform/linux/xcbreply.h"

#include "platform/keytranslation.h"
#include "platform/systemlog.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcHotKeys, "zandrit.hotkeys", QtInfoMsg)

namespace {

struct SymbolsDeleter
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};
using Symbols = std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter>;

// The key codes that produce `keysym` in the server's current keyboard mapping.
QList<xcb_keycode_t> keycodesFor(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    QList<xcb_keycode_t> result;
    const XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    for (const xcb_keycode_t *code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (!result.contains(*code))
            result.append(*code);
    }
    return result;
}

// The modifier bit that NumLock sets (commonly Mod2, but the mapping decides); 0 when no
// modifier carries it.
quint16 numLockMask(xcb_connection_t *connection)
{
    const Symbols symbols(xcb_key_symbols_alloc(connection));
    const QList<xcb_keycode_t> numLock = keycodesFor(symbols.get(), XK_Num_Lock);
    const XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!mapping || numLock.isEmpty())
        return 0;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (numLock.contains(codes[modifier * perModifier + i]))
                return quint16(1u << modifier);
        }
    }
    return 0;
}

// The root window of the screen the display name chose.
xcb_window_t rootWindow(xcb_connection_t *connection)
{
    char *host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    else
        screenNumber = 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    const xcb_window_t first = it.rem > 0 ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == screenNumber)
            return it.data->root;
    }
    return first;
}

void logFailure(const QString &name, const QString &reason)
{
    SystemLog::shared().write(QStringLiteral("Zandrit: Tastenkürzel ") + name + QLatin1Char(' ')
                              + reason);
}

} // namespace

std::unique_ptr<X11HotKeys> X11HotKeys::create()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11HotKeys>(x11->connection());
}

X11HotKeys::X11HotKeys(xcb_connection_t *connection)
    : m_connection(connection)
    , m_root(rootWindow(connection))
{
    const quint16 numLock = numLockMask(connection);
    m_lockMask = XCB_MOD_MASK_LOCK | numLock;
    m_lockVariants = {0, XCB_MOD_MASK_LOCK};
    if (numLock)
        m_lockVariants += {numLock, quint16(numLock | XCB_MOD_MASK_LOCK)};

    // Qt closes its connection while the application object is destroyed; nothing may be sent
    // on it after that.
    QObject::connect(qGuiApp, &QObject::destroyed, &m_context, [this] {
        m_connection = nullptr;
        m_active.clear();
    });
    qGuiApp->installNativeEventFilter(this);

    for (const auto &[name, combo] : storedShortcuts())
        activate(name, combo);
}

X11HotKeys::~X11HotKeys()
{
    if (m_keySymbols)
        xcb_key_symbols_free(m_keySymbols);
    if (!m_connection)
        return;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it)
        ungrab(it.value(), it.key());
    xcb_flush(m_connection);
}

bool X11HotKeys::isActive(const QString &name) const
{
    return !isPaused() && m_active.contains(name);
}

HotKeyService::State X11HotKeys::state(const QString &name) const
{
    if (m_active.contains(name))
        return State::Active;
    if (!shortcut(name))
        return State::None;
    if (const auto refused = m_refused.constFind(name); refused != m_refused.cend())
        return *refused ? State::Taken : State::Failed;
    // Stored, but nothing tried to grab it (the connection is gone).
    return State::Failed;
}

void X11HotKeys::apply(const QString &name, const std::optional<KeyCombo> &combo)
{
    deactivate(name);
    if (!combo)
        return;
    if (isPaused())
        m_active.insert(name, {}); // grabbed at restore(); until then it counts as active
    else
        activate(name, *combo);
}

void X11HotKeys::suspend()
{
    // A press in progress belongs to the window that has the keyboard now. The names keep
    // their state (what restore() grabs again), but the server holds none of their keys.
    m_pressed.reset();
    if (!m_connection)
        return;
    for (const QList<Grab> &grabs : std::as_const(m_active)) {
        for (const Grab &grab : grabs) {
            for (const quint16 locks : std::as_const(m_lockVariants))
                xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | locks);
        }
    }
    xcb_flush(m_connection);
}

void X11HotKeys::restore()
{
    m_active.clear();
    m_refused.clear();
    for (const auto &[name, combo] : storedShortcuts())
        activate(name, combo);
}

void X11HotKeys::activate(const QString &name, const KeyCombo &combo)
{
    if (!m_connection)
        return;
    QList<xcb_keycode_t> keycodes;
    if (const auto keysym = KeyTranslation::keysymForCarbonKey(combo.carbonKeyCode))
        keycodes = keycodesFor(keySymbols(), *keysym);
    if (keycodes.isEmpty()) {
        m_refused.insert(name, false);
        logFailure(name, QStringLiteral("hat keine Taste auf dieser Tastatur"));
        return;
    }

    const quint16 modifiers = KeyTranslation::x11ModifiersForCarbon(combo.carbonModifiers);
    QList<Grab> grabs;
    QList<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t keycode : std::as_const(keycodes)) {
        grabs.append({keycode, modifiers});
        for (const quint16 locks : std::as_const(m_lockVariants)) {
            cookies.append(xcb_grab_key_checked(m_connection, true, m_root, modifiers | locks,
                                                keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    std::optional<quint8> refusal;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        if (const XcbReply<xcb_generic_error_t> error{xcb_request_check(m_connection, cookie)}) {
            if (!refusal || error->error_code == XCB_ACCESS)
                refusal = error->error_code;
        }
    }
    if (!refusal) {
        m_active.insert(name, grabs);
        return;
    }
    // Give back the states that were granted, so the key is not half taken.
    ungrab(grabs, name);
    xcb_flush(m_connection);
    m_refused.insert(name, *refusal == XCB_ACCESS);
    if (*refusal == XCB_ACCESS)
        logFailure(name, QStringLiteral("ist bereits von einem anderen Programm belegt"));
    else
        logFailure(
            name,
            QStringLiteral("konnte nicht aktiviert werden (X11-Fehler %1)").arg(int(*refusal)));
}

xcb_key_symbols_t *X11HotKeys::keySymbols()
{
    if (!m_keySymbols) {
        m_keySymbols = xcb_key_symbols_alloc(m_connection);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                xcb_key_symbols_free(std::exchange(m_keySymbols, nullptr));
            },
            Qt::QueuedConnection);
    }
    return m_keySymbols;
}

void X11HotKeys::deactivate(const QString &name)
{
    m_refused.remove(name);
    const QList<Grab> grabs = m_active.take(name);
    if (grabs.isEmpty() || !m_connection)
        return;
    ungrab(grabs, name);
    xcb_flush(m_connection);
}

// Releases `grabs` except those that another active name than `except` holds as well (two
// names may share one combination; the server keeps a single grab for both).
void X11HotKeys::ungrab(const QList<Grab> &grabs, const QString &except)
{
    for (const Grab &grab : grabs) {
        bool shared = false;
        for (auto it = m_active.cbegin(); it != m_active.cend() && !shared; ++it)
            shared = it.key() != except && it.value().contains(grab);
        if (shared)
            continue;
        for (const quint16 locks : std::as_const(m_lockVariants))
            xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | locks);
    }
}

bool X11HotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message || isPaused())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event sent by another client; it is handled like a real one.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: return keyPressed(*static_cast<const xcb_key_press_event_t *>(message));
    case XCB_KEY_RELEASE:
        return keyReleased(*static_cast<const xcb_key_release_event_t *>(message));
    default: return false;
    }
}

bool X11HotKeys::keyPressed(const xcb_key_press_event_t &event)
{
    // Auto-repeat without detectable repeat sends a release and a press with the same time:
    // that release did not end the press.
    if (!m_releases.isEmpty() && m_releases.last().grab.keycode == event.detail
        && m_releases.last().time == event.time) {
        m_pressed = m_releases.takeLast().grab;
        return true;
    }
    // Detectable auto-repeat: further presses while the key is down.
    if (m_pressed && m_pressed->keycode == event.detail)
        return true;

    const Grab pressed{event.detail, quint16(event.state & 0xff & ~m_lockMask)};
    for (const QList<Grab> &grabs : std::as_const(m_active)) {
        if (grabs.contains(pressed)) {
            m_pressed = pressed;
            return true;
        }
    }
    return false;
}

bool X11HotKeys::keyReleased(const xcb_key_release_event_t &event)
{
    // Matched by key code only: the modifiers may be up already.
    if (!m_pressed || m_pressed->keycode != event.detail)
        return false;
    const quint64 serial = ++m_releaseSerial;
    m_releases.append(Release{*m_pressed, event.time, serial});
    m_pressed.reset();
    // Handlers run once the events read with this release are through, so that the press of
    // an auto-repeat pair can still cancel it.
    QMetaObject::invokeMethod(
        &m_context,
        [this, serial] {
            for (qsizetype i = 0; i < m_releases.size(); ++i) {
                if (m_releases.at(i).serial == serial) {
                    fire(m_releases.takeAt(i).grab);
                    return;
                }
            }
        },
        Qt::QueuedConnection);
    return true;
}

void X11HotKeys::fire(const Grab &grab)
{
    QStringList names;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        if (it.value().contains(grab))
            names.append(it.key());
    }
    names.sort();
    qCDebug(lcHotKeys) << "released" << names;
    for (const QString &name : std::as_const(names))
        fireKeyUp(name);
}
