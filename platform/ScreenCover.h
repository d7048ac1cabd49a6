#pragma once

// Whether a window can be seen whole on the screens there are. Monitors side by side make one desktop: a
// window the user has put across the line between two of them is wholly visible although neither holds
// it alone, while one that hangs over an edge that no monitor continues, or over a gap, is not. Plain
// arithmetic on rectangles, all in the same pixels.

#include <span>

#include "platform/Geometry.h"

namespace davlo {

// True when every pixel of the window lies on at least one screen (screens may overlap, as mirrored
// monitors do). A window with no area is judged by nothing and counts as visible.
bool WhollyOnScreens(const Rect& window, std::span<const Rect> screens);

}  // namespace davlo
