// The process entry. Command-line arguments are ignored and none reaches the toolkit.

#include <optional>

#include "app/Program.h"
#include "platform/Desktop.h"

int main() {
    if (const std::optional<int> status = davlo::RunAsHelperIfStartedAsOne()) return *status;
    auto clock = davlo::OpenDesktopClock();
    auto threads = davlo::OpenDesktopThreads();
    auto toolkit = davlo::OpenDesktopToolkit();
    if (!toolkit) return 0;
    const int status = davlo::RunProgram(*toolkit, *clock, *threads);
    // The toolkit's end is a step of the program's end, and it may take seconds. RunProgram has handed
    // the clipboard to the keeper as it destroyed the window; where no keeper took the text, the toolkit's
    // own hand-over runs here (Qt asks a running clipboard manager to save it, for five seconds at most).
    toolkit.reset();
    return status;
}
