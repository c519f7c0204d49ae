#include "platform/desktopwindows.h"

#include "platform/linux/xcbreply.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window states of the window manager's extended hints (EWMH) on Qt's X11 connection.
// Before a window is mapped its _NET_WM_STATE property is the client's to write, and Qt adds its
// own states to what it finds there when it maps the window; once mapped, the window manager
// owns the property and is asked for a change with a client message to the root window. Other
// desktops (Wayland, the offscreen platform) give an application no say here.
class X11DesktopWindows final : public DesktopWindows
{
public:
    void skipTaskbar(QWindow &window) override
    {
        xcb_connection_t *connection = x11Connection();
        if (!connection)
            return;
        // Qt asks for the map when the window becomes visible; from then on the window manager
        // may have read the property already.
        const bool mapped = window.isVisible();
        const auto id = xcb_window_t(window.winId());
        const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
        const std::array<xcb_atom_t, 2> wanted = {atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                                  atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
        if (state == XCB_ATOM_NONE || wanted[0] == XCB_ATOM_NONE || wanted[1] == XCB_ATOM_NONE)
            return;
        if (mapped) // 1: add; 1: the request comes from an application
            askWindowManager(connection, id, state, {1, wanted[0], wanted[1], 1, 0});
        else
            addToProperty(connection, id, state, wanted);
        xcb_flush(connection);
    }

    // A compositor owns the selection _NET_WM_CM_S<screen> (EWMH); Qt draws on the X server's
    // first screen.
    bool composited() override
    {
        xcb_connection_t *connection = x11Connection();
        if (!connection)
            return false;
        const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S0");
        if (selection == XCB_ATOM_NONE)
            return false;
        const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr));
        return owner && owner->owner != XCB_WINDOW_NONE;
    }

    void activate(QWindow &window) override
    {
        // Without a window manager Qt sets the input focus itself (once the window is mapped).
        window.requestActivate();
        xcb_connection_t *connection = x11Connection();
        if (!connection)
            return;
        const xcb_atom_t active = atom(connection, "_NET_ACTIVE_WINDOW");
        if (active == XCB_ATOM_NONE)
            return;
        // Source 2: the request comes from a pager or task bar, that is from the user.
        askWindowManager(connection, xcb_window_t(window.winId()), active,
                         {2, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0});
        xcb_flush(connection);
    }

private:
    static xcb_connection_t *x11Connection()
    {
        auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->connection() : nullptr;
    }

    static void addToProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t state,
                              const std::array<xcb_atom_t, 2> &wanted)
    {
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024),
            nullptr));
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto *values =
                static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
            atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
        }
        for (const xcb_atom_t each : wanted) {
            if (std::find(atoms.cbegin(), atoms.cend(), each) == atoms.cend())
                atoms.push_back(each);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
    }

    // Sends the window manager a request of `type` about `window` (a client message to the
    // root window, as the extended hints have it).
    static void askWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                                 const std::array<uint32_t, 5> &data)
    {
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        if (!geometry)
            return;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.cbegin(), data.cend(), event.data.data32);
        xcb_send_event(connection, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }
};

} // namespace

std::unique_ptr<DesktopWindows> DesktopWindows::createDefault()
{
    return std::make_unique<X11DesktopWindows>();
}
