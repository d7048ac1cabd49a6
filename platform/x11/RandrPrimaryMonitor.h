#pragma once

// The monitor that the desktop has made primary, as RandR's monitors name it: a screen may be split into
// monitors that are not outputs of their own, and a toolkit then knows only the output. It does not choose
// a fallback: where no monitor is named, the caller's own primary screen counts.

#include <xcb/xcb.h>

#include <optional>

#include "platform/Geometry.h"

namespace davlo {

// A part of the screen in device pixels.
struct Area {
    Point origin;
    Size size;
};

// The primary monitor of root's screen; none where RandR 1.5 is missing or no monitor is primary.
std::optional<Area> PrimaryMonitor(xcb_connection_t* connection, xcb_window_t root);

}  // namespace davlo
