// The desktop's platform services on Windows.

#include <windows.h>

#include "platform/Desktop.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Threads.h"
#include "platform/win32/Win32Toolkit.h"

namespace davlo {

// The system keeps the clipboard after the program ends: no helper of the program's own is needed.
std::optional<int> RunAsHelperIfStartedAsOne() { return std::nullopt; }

std::unique_ptr<Toolkit> OpenDesktopToolkit() {
    return std::make_unique<Win32Toolkit>(GetModuleHandleW(nullptr));
}

std::unique_ptr<Clock> OpenDesktopClock() { return std::make_unique<Win32Clock>(); }

std::unique_ptr<Threads> OpenDesktopThreads() { return std::make_unique<Win32Threads>(); }

}  // namespace davlo
