#pragma once

// The numbers that name the window's seven controls. Every operation on a control and every event a
// control raises carries one of these; nothing in the program keeps a handle to a control.

namespace davlo {

using ControlId = int;

inline constexpr ControlId kStartButton = 1;
inline constexpr ControlId kStopButton = 2;
inline constexpr ControlId kLapButton = 3;
inline constexpr ControlId kClearButton = 4;
inline constexpr ControlId kTimeDisplay = 10;
inline constexpr ControlId kLapList = 11;
inline constexpr ControlId kExitButton = 31;

}  // namespace davlo
