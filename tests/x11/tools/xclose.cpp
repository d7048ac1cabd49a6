// xclose WINDOW: asks the window manager to close WINDOW, as a taskbar's or a pager's close command does
// (_NET_CLOSE_WINDOW to the root window); the manager then sends the window its WM_DELETE_WINDOW. Unlike
// Alt+F4, it names the window, so it does not depend on which window has the keyboard, and it does not
// pass through the manager's key bindings.

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "tests/x11/tools/XcbTool.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
    message.type = InternAtom(c, "_NET_CLOSE_WINDOW");
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;  // From a pager or taskbar: what a user's click there sends.
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    const bool sent = error == nullptr;
    std::free(error);
    xcb_disconnect(c);
    return sent ? 0 : 1;
}
