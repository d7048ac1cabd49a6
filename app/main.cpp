// The process entry. Command-line arguments are ignored and none reaches the toolkit.

#include "app/Program.h"
#include "platform/DesktopToolkit.h"
#include "platform/PosixThreads.h"
#include "platform/SteadyClock.h"

int main() {
    davlo::SteadyClock clock;
    davlo::PosixThreads threads;
    auto toolkit = davlo::OpenDesktopToolkit();
    if (!toolkit) return 0;
    const int status = davlo::RunProgram(*toolkit, clock, threads);
    toolkit.reset();
    return status;
}
