#pragma once

// Whether the X server that DISPLAY names can be reached at all, asked on a connection of its own that
// ends at once. It knows nothing of any toolkit's connection.

namespace davlo {

// Whether the X server that DISPLAY names accepts a connection. Checked before a toolkit starts, because
// Qt prints and aborts when it cannot connect.
bool CanReachX11Display();

}  // namespace davlo
