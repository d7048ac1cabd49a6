#pragma once

// The life of the program once the toolkit is up: build the window, run the one event loop that hands
// control events to the stopwatch, and end. The exit status is always 0.

#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/Toolkit.h"

namespace davlo {

// Returns the exit status, which is 0 whatever happened. Leaves the toolkit for the caller to release.
int RunProgram(Toolkit& toolkit, Clock& clock, Threads& threads);

}  // namespace davlo
