#pragma once

// What every piece of xcb code of the program and of its X11 test tools shares: replies and events that
// free themselves, and atoms by name. Header-only, xcb alone: the clipboard keeper and the tools use no Qt.

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace davlo::xcb {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// A reply (or an event) that xcb allocated; null where the request failed.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;
using Event = Reply<xcb_generic_event_t>;

// The atoms of all the names, asked for in one round trip: over a slow link every round trip counts.
// XCB_ATOM_NONE for a name the server did not answer.
template <std::size_t N>
std::array<xcb_atom_t, N> InternAtoms(xcb_connection_t* connection, const char* const (&names)[N]) {
    std::array<xcb_intern_atom_cookie_t, N> cookies;
    for (std::size_t i = 0; i < N; ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, N> atoms;
    for (std::size_t i = 0; i < N; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

// An event's type without the flag that says another client sent it (SendEvent). Any client may send any
// event to any window; what only the server may tell (a selection lost, a request for one) is believed only
// without that flag.
inline uint8_t EventType(const xcb_generic_event_t& event) { return event.response_type & 0x7fu; }
inline bool SentByAClient(const xcb_generic_event_t& event) { return (event.response_type & 0x80u) != 0; }

inline xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const char* const names[] = {name};
    return InternAtoms(connection, names)[0];
}

}  // namespace davlo::xcb
