#pragma once

// The texts the window shows that change with the state of the watch. The window is built with the
// Ready texts; the controller switches them.

namespace davlo {

inline constexpr const char* kResetDisplayText = "00:00:00";
inline constexpr const char* kExitCaption = "Exit";
inline constexpr const char* kExitTooltip = "Exit this App";
inline constexpr const char* kExitCopyCaption = "Exit+Copy";
inline constexpr const char* kExitCopyTooltip = "Exit this App and copy time/lap times";

}  // namespace davlo
