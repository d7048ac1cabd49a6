// A clipboard manager for the tests: owns CLIPBOARD_MANAGER and answers SAVE_TARGETS the way desktop
// managers do: it fetches UTF8_STRING from the clipboard's owner, writes what it got to the file given,
// confirms, and then owns the clipboard itself. With --never-answer it takes the requests and says nothing.
// With --confirm-without-fetching it asks the owner only for its TARGETS and then confirms the save at once,
// having saved nothing and taking nothing over, as some window managers' built-in managers do.
//
// usage: test_clipboard_manager SAVED_FILE [--never-answer | --confirm-without-fetching]
// It prints "ready" once it owns CLIPBOARD_MANAGER.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/x11/tools/XcbTool.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const bool neverAnswer = argc > 2 && std::strcmp(argv[2], "--never-answer") == 0;
    const bool confirmOnly = argc > 2 && std::strcmp(argv[2], "--confirm-without-fetching") == 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t window = CreateSelectionWindow(c);
    const xcb_atom_t manager = InternAtom(c, "CLIPBOARD_MANAGER"), clipboard = InternAtom(c, "CLIPBOARD"),
                     saveTargets = InternAtom(c, "SAVE_TARGETS"), utf8 = InternAtom(c, "UTF8_STRING"),
                     targets = InternAtom(c, "TARGETS"), property = InternAtom(c, "_TEST_MANAGER_DATA");
    xcb_set_selection_owner(c, window, manager, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string saved;
    bool haveSaved = false;
    xcb_selection_request_event_t pending{};
    const auto confirm = [&] {
        xcb_selection_notify_event_t answer{};
        answer.response_type = XCB_SELECTION_NOTIFY;
        answer.time = pending.time;
        answer.requestor = pending.requestor;
        answer.selection = manager;
        answer.target = saveTargets;
        answer.property = pending.property;
        xcb_send_event(c, 0, pending.requestor, 0, reinterpret_cast<const char*>(&answer));
    };
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            if (request->selection == manager && request->target == saveTargets) {
                if (!neverAnswer) {
                    pending = *request;
                    xcb_convert_selection(c, window, clipboard, confirmOnly ? targets : utf8, property,
                                          request->time);
                }
            } else if (request->selection == clipboard && haveSaved) {
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = clipboard;
                notify.target = request->target;
                notify.property = XCB_ATOM_NONE;
                const xcb_atom_t prop = request->property ? request->property : request->target;
                if (request->target == utf8) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, prop, utf8, 8,
                                        static_cast<uint32_t>(saved.size()), saved.data());
                    notify.property = prop;
                } else if (request->target == targets) {
                    const xcb_atom_t offered[] = {targets, utf8};
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, prop, XCB_ATOM_ATOM, 32,
                                        2, offered);
                    notify.property = prop;
                }
                xcb_send_event(c, 0, request->requestor, 0, reinterpret_cast<const char*>(&notify));
            }
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify->selection == clipboard && confirmOnly) {
                confirm();
            } else if (notify->selection == clipboard && notify->property != XCB_ATOM_NONE) {
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                    nullptr);
                if (reply) {
                    saved.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                                 static_cast<std::size_t>(xcb_get_property_value_length(reply)));
                    std::free(reply);
                }
                haveSaved = true;
                if (FILE* out = std::fopen(argv[1], "wb")) {
                    std::fwrite(saved.data(), 1, saved.size(), out);
                    std::fclose(out);
                }
                confirm();
                xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
            }
        }
        std::free(event);
        xcb_flush(c);
    }
    return 0;
}
