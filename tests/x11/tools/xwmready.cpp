// xwmready: maps a small window of its own and exits 0 once the window manager has taken it in (set
// WM_STATE on it), 1 if it has not within half a second. A manager that has claimed the screen may still
// be starting and drop what is mapped meanwhile (openbox does); the end-to-end tests start the program
// only once a window mapped now is managed.

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWaitMs = 500;

}  // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char name[] = "WM_STATE";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (!atom) return 1;
    const xcb_atom_t wmState = atom->atom;
    std::free(atom);

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    const char title[] = "davlo-e2e-manager-check";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(title), title);
    // A place and size of its own asking, so that no manager has the user place it (twm would).
    const uint32_t sizeHints[18] = {1 | 2, 0, 0, 1, 1};  // USPosition | USSize, then x, y, width, height.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, sizeHints);
    xcb_map_window(c, window);
    xcb_flush(c);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool managed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                 reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == wmState;
            std::free(event);
            if (managed) {
                xcb_disconnect(c);  // The window goes with the connection.
                return 0;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c)) break;
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    xcb_disconnect(c);
    return 1;
}
