// Holds a key combination on the root window the way another program would, for the hot-key
// tests. Usage: hotkeyholder <keysym> <modifiers>, the key symbol as a number (0x6b: "k") and the
// modifiers joined by "+" from shift, lock, ctrl, alt, numlock, super (or "none").
// Prints "grabbed" and keeps the grab until it is killed, or prints "refused" (the server said
// no) or "no key" (no key has the symbol) and exits with 1.

#include "xkeys.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hotkeyholder <keysym> <modifiers>\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_keycode_t keycode =
        XKeys::keycode(connection, xcb_keysym_t(std::strtoul(argv[1], nullptr, 0)));
    uint16_t modifiers = 0;
    std::string words = argv[2];
    for (size_t start = 0; start <= words.size();) {
        size_t end = words.find('+', start);
        if (end == std::string::npos)
            end = words.size();
        const std::string word = words.substr(start, end - start);
        if (word == "shift")
            modifiers |= XCB_MOD_MASK_SHIFT;
        else if (word == "lock")
            modifiers |= XCB_MOD_MASK_LOCK;
        else if (word == "ctrl")
            modifiers |= XCB_MOD_MASK_CONTROL;
        else if (word == "alt")
            modifiers |= XCB_MOD_MASK_1;
        else if (word == "super")
            modifiers |= XCB_MOD_MASK_4;
        else if (word == "numlock")
            modifiers |= XKeys::numLockMask(connection);
        start = end + 1;
    }

    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 1, root, modifiers, keycode,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (!keycode || error) {
        std::printf(keycode ? "refused\n" : "no key\n");
        std::fflush(stdout);
        std::free(error);
        xcb_disconnect(connection);
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection))
        std::free(event);
    xcb_disconnect(connection);
    return 0;
}
