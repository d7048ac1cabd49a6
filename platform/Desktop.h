#pragma once

// The desktop's platform services as the build chose them: the window toolkit, the clock and the worker
// threads. The Qt binding provides them on Linux, the Win32 binding on Windows.

#include <memory>
#include <optional>

#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/Toolkit.h"

namespace davlo {

// Where the binding started this process as a helper of its own (on X11 the clipboard keeper, which
// runs from the program's own file), runs the helper to its end and returns its status. Otherwise returns
// nothing; the only trace it may leave is the helper's role variable taken out of the environment (on
// X11, whenever it was set), so that nothing the program starts inherits it. Call it first, before any
// other service is opened.
std::optional<int> RunAsHelperIfStartedAsOne();

// Null when no display can be reached; then nothing has been printed and the program ends with status 0.
// From here on the process prints nothing and any exit the toolkit forces on it has status 0.
std::unique_ptr<Toolkit> OpenDesktopToolkit();

std::unique_ptr<Clock> OpenDesktopClock();
std::unique_ptr<Threads> OpenDesktopThreads();

}  // namespace davlo
