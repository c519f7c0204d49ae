#pragma once

// Small xcb look-ups shared by the hot-key tests and their key-holding helper.

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace XKeys {

// The first key code that produces `keysym`; 0 when none does.
inline xcb_keycode_t keycode(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

// The modifier bit of NumLock in the server's modifier mapping; 0 when it has none.
inline uint16_t numLockMask(xcb_connection_t *connection)
{
    const xcb_keycode_t numLock = keycode(connection, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t *mapping =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    uint16_t mask = 0;
    if (mapping && numLock) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
        for (int i = 0; i < 8 * mapping->keycodes_per_modifier && !mask; ++i) {
            if (codes[i] == numLock)
                mask = uint16_t(1u << (i / mapping->keycodes_per_modifier));
        }
    }
    std::free(mapping);
    return mask;
}

} // namespace XKeys
