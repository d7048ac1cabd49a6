#include "platform/x11/WindowManagerFrames.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

// How long the window waits, unshown, for a busy manager to answer the request for its frame. A manager
// at ease answers within a few milliseconds, and one that answers only after the map shows so at once
// (see AskForFrame); a busy one must not hold up the start: the caller corrects the place when the
// answer comes.
constexpr int kFrameAnswerMs = 50;

using xcb::Reply;

// The first maxValues values of a property of type that holds 32-bit values (atoms, windows, cardinals):
// none where the window lacks it, holds it in another type or format, or cannot be asked.
std::vector<uint32_t> Property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type, uint32_t maxValues) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, maxValues), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

FrameAtoms InternFrameAtoms(xcb_connection_t* connection) {
    const char* const names[] = {"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                                 "_NET_ACTIVE_WINDOW"};
    const auto atoms = xcb::InternAtoms(connection, names);
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

std::vector<xcb_atom_t> SupportedAtoms(xcb_connection_t* connection, xcb_window_t root,
                                       const FrameAtoms& atoms) {
    return Property32(connection, root, atoms.supported, XCB_ATOM_ATOM, 4096);
}

std::optional<FrameExtents> ReadExtents(xcb_connection_t* connection, xcb_window_t window,
                                        const FrameAtoms& atoms) {
    const std::vector<uint32_t> values =
        Property32(connection, window, atoms.frameExtents, XCB_ATOM_CARDINAL, 4);
    if (values.size() != 4) return {};
    return FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                        static_cast<int>(values[3])};
}

std::optional<FrameExtents> ActiveWindowFrame(xcb_connection_t* connection, xcb_window_t root,
                                              const FrameAtoms& atoms) {
    const std::vector<uint32_t> active = Property32(connection, root, atoms.activeWindow, XCB_ATOM_WINDOW, 1);
    if (active.size() != 1 || active[0] == XCB_WINDOW_NONE) return {};
    return ReadExtents(connection, active[0], atoms);
}

std::optional<FrameExtents> AskForFrame(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                                        const FrameAtoms& atoms, Point probe) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.requestFrameExtents;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    const uint32_t place[] = {static_cast<uint32_t>(probe.x), static_cast<uint32_t>(probe.y)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(connection);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameAnswerMs);
    for (;;) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            // Nothing else that happens to the unmapped window matters to its place.
            const int type = event->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->atom ==
                    atoms.frameExtents) {
                if (auto frame = ReadExtents(connection, window, atoms)) return frame;
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* moved = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
                if (moved->window == window && moved->x == probe.x && moved->y == probe.y) return {};
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection)) return {};
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return {};
    }
}

}  // namespace davlo
