#pragma once

// Hands the clipboard's text to the clipboard keeper, a small detached process that goes on offering it
// after this program has ended: on X11 a selection vanishes with its owner.

#include <string>

namespace davlo {

// Starts the keeper with text, the text that this program offers on the clipboard, and waits until the
// keeper owns the clipboard and this program has seen it lose it, or the keeper has given up (another
// program has copied meanwhile, or there is no keeper to start). The wait runs the event loop, so this
// program goes on serving the clipboard while the keeper starts, however slow its link to the X server;
// it is bounded generously, for a keeper that hangs. Call it once the window is gone: nobody waits on it.
// Returns true when the keeper has confirmed that it owns the clipboard.
bool LaunchClipboardKeeper(const std::string& text);

}  // namespace davlo
