#pragma once

// The window's seven controls: the number that names each one and the texts that change with the state of
// the watch. The window is built with the Ready texts; the controller switches them. Every operation on a
// control and every event a control raises carries one of these ids; nothing keeps a handle to a control.

#include "platform/ControlId.h"

namespace davlo {

// The push buttons. Start, Stop and Clear take turns in one place, Lap Time and Exit in another.
inline constexpr ControlId kStartButton = 1;
inline constexpr ControlId kStopButton = 2;
inline constexpr ControlId kLapButton = 3;
inline constexpr ControlId kClearButton = 4;
inline constexpr ControlId kExitButton = 31;
// The one-line box that shows the running time.
inline constexpr ControlId kTimeDisplay = 10;
// The multi-line box that holds the recorded times, newest first, and whatever the user typed there.
inline constexpr ControlId kLapList = 11;

// The display's text before a timing and after Clear.
inline constexpr const char* kResetDisplayText = "00:00:00";
// The Exit button's caption and tooltip before a timing, and after Stop, when leaving copies the list.
inline constexpr const char* kExitCaption = "Exit";
inline constexpr const char* kExitTooltip = "Exit this App";
inline constexpr const char* kExitCopyCaption = "Exit+Copy";
inline constexpr const char* kExitCopyTooltip = "Exit this App and copy time/lap times";

}  // namespace davlo
