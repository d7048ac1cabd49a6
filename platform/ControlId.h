#pragma once

// The type of the numbers by which the program names its controls. The program chooses the numbers; the
// seam and its bindings only pass them along and never know which control one of them is.

namespace davlo {

using ControlId = int;

}  // namespace davlo
