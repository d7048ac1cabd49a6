#pragma once

// Opens the desktop's window toolkit for the program, or tells that there is none to be had.

#include <memory>

#include "platform/Toolkit.h"

namespace davlo {

// Null when no display can be reached; then nothing has been printed and the program ends with status 0.
// From here on the process prints nothing and any exit the toolkit forces on it has status 0.
std::unique_ptr<Toolkit> OpenDesktopToolkit();

}  // namespace davlo
