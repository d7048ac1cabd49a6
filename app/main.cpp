// The process entry. Command-line arguments are ignored and none reaches the toolkit.

#include "app/Program.h"
#include "platform/Desktop.h"

int main() {
    auto clock = davlo::OpenDesktopClock();
    auto threads = davlo::OpenDesktopThreads();
    auto toolkit = davlo::OpenDesktopToolkit();
    if (!toolkit) return 0;
    const int status = davlo::RunProgram(*toolkit, *clock, *threads);
    toolkit.reset();
    return status;
}
