#pragma once

// Hands the clipboard's text to the clipboard keeper, a small detached process that goes on offering it
// after this program has ended: on X11 a selection vanishes with its owner.

#include <string>

namespace davlo {

// Starts the keeper with text and returns true once it has confirmed that it owns the clipboard. Waits a
// fraction of a second at most; false when no keeper could be started or it did not confirm in time.
bool LaunchClipboardKeeper(const std::string& text);

}  // namespace davlo
