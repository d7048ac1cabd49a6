#pragma once

// What an EWMH window manager says of the frames it draws, read on a connection of the caller's: the frame
// of a window, of the active window, and the answer to a request for the frame of a window not yet mapped.
// It places nothing itself and keeps no state; without such a manager every answer is none.

#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "platform/CentredPlacement.h"
#include "platform/Geometry.h"

namespace davlo {

struct FrameAtoms {
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
};

FrameAtoms InternFrameAtoms(xcb_connection_t* connection);

// What the manager lists in _NET_SUPPORTED; nothing without an EWMH manager.
std::vector<xcb_atom_t> SupportedAtoms(xcb_connection_t* connection, xcb_window_t root,
                                       const FrameAtoms& atoms);

// The frame the manager reports on window (_NET_FRAME_EXTENTS); none where it has not reported one.
std::optional<FrameExtents> ReadExtents(xcb_connection_t* connection, xcb_window_t window,
                                        const FrameAtoms& atoms);

// The frame of the active window: the frame a window of this program will most likely get too.
std::optional<FrameExtents> ActiveWindowFrame(xcb_connection_t* connection, xcb_window_t root,
                                              const FrameAtoms& atoms);

// Asks the manager for the frame of the unmapped window, and moves the window to probe, the place for
// the frame guessed so far. A manager handles the two in turn: when it has carried out the move and not
// answered, it answers only after the map, if at all, and there is nothing to wait for. A busy manager
// gets a moment, no more; the window must select property changes and structure notifications on
// connection.
std::optional<FrameExtents> AskForFrame(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                                        const FrameAtoms& atoms, Point probe);

}  // namespace davlo
