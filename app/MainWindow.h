#pragma once

// Builds the program's one window and its seven controls exactly as the user first sees them: the
// layout of a watch that is ready to start.

#include "platform/Toolkit.h"

namespace davlo {

inline constexpr int kClientWidth = 180;
inline constexpr int kClientHeight = 180;

// Opens the window, keeps it on top and creates the controls in their tab order. False only when the
// window cannot be opened, and then nothing was created. A control or font that cannot be had is left
// out and the build goes on. Raises no control event.
bool BuildMainWindow(Toolkit& toolkit);

// The em height in pixels of the display's font, 18 points at dpiY vertical pixels per inch, halves
// rounded away from zero; a dpiY of 0 (unreadable) counts as 96.
int DisplayFontPixelHeight(int dpiY);

}  // namespace davlo
