// The benchmark's reference for click to clock: a bare X client with no toolkit and a single thread. Its
// window is 180 x 180 like the program's; it sleeps in the X connection and reads the steady clock as soon
// as a button release reaches it. No Qt program can take a click sooner than this on the same machine:
// the rest of its figure is the X server and the machine waking a sleeping process.

#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 180, 180, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Bare X client";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    // The benchmark finds its windows by process.
    const char pidName[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* pidAtom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof pidName - 1, pidName), nullptr);
    if (pidAtom) {
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32,
                            1, &pid);
        std::free(pidAtom);
    }
    xcb_map_window(connection, window);
    xcb_flush(connection);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        if ((event->response_type & 0x7f) == XCB_BUTTON_RELEASE) {
            // The read is the figure; its value is not needed.
            static_cast<void>(std::chrono::steady_clock::now());
        }
        std::free(event);
    }
    return 0;
}
