#pragma once

// The kinds of control the seam can make: the one spelling that the program's table of controls, every
// binding and the fake share.

namespace davlo {

enum class ControlKind { Button, LineEdit, MultiLineBox };

}  // namespace davlo
