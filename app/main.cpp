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
    toolkit.reset();
    return status;
}
