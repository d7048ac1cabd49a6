#pragma once

// The visual style's border of an edit box, for a rich edit box: the system's edit box draws that border
// itself while visual styles are active, a rich edit box keeps the classic sunken edge. This draws the
// border only, and nothing while no visual style is active; the box does the rest of its painting.

#include <windows.h>

namespace davlo {

// From now until the box is destroyed, a box with the client edge (WS_EX_CLIENTEDGE) draws it as an edit
// box of the active visual style does, in the same states (normal, focused, read-only, disabled), and as
// the classic sunken edge while no visual style is active, also after the user switches styles. False
// when the box cannot be given it; it then keeps the classic edge.
bool DrawThemedEditBorder(HWND box);

}  // namespace davlo
