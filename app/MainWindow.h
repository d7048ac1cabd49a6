#pragma once

// Builds the program's one window and its seven controls exactly as the user first sees them: the
// layout of a watch that is ready to start.

#include <span>
#include <string>

#include "platform/ControlKind.h"
#include "platform/Toolkit.h"

namespace davlo {

inline constexpr int kClientWidth = 180;
inline constexpr int kClientHeight = 180;
// The program file's icon, the one the window shows in its title bar and the task bar.
inline constexpr int kProgramIcon = 1;

// One control as the build makes it. Buttons are named for screen readers by their captions; the boxes,
// whose text is their content, by a name of their own.
struct ControlRow {
    ControlId id;
    ControlKind kind;
    Rect place;
    const char* text;            // Caption or initial text.
    const char* tooltip;         // Null for the display, whose tooltip is DisplayTooltip().
    const char* accessibleName;  // Null for a button.
    bool shownAtStart;
};

// The seven controls in creation order, which is the tab order.
std::span<const ControlRow> MainWindowControls();
// The display's tooltip: the version and the maker's address, both chosen when the program is built.
std::string DisplayTooltip();

// Opens the window, keeps it on top and creates the controls in their tab order. False only when the
// window cannot be opened, and then nothing was created. A control or font that cannot be had is left
// out and the build goes on. Raises no control event.
bool BuildMainWindow(Toolkit& toolkit);

// The em height in pixels of the display's font, 18 points at dpiY vertical pixels per inch, halves
// rounded away from zero; a dpiY of 0 (unreadable) counts as 96.
int DisplayFontPixelHeight(int dpiY);

}  // namespace davlo
