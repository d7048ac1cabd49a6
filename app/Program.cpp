#include "app/Program.h"

#include "app/MainWindow.h"
#include "stopwatch/DisplayRefresher.h"
#include "stopwatch/StopwatchController.h"

namespace davlo {

int RunProgram(Toolkit& toolkit, Clock& clock, Threads& threads) {
    DisplayRefresher refresher(toolkit, clock, threads);
    StopwatchController controller(toolkit, clock, refresher);

    if (BuildMainWindow(toolkit)) {
        for (;;) {
            const Event event = toolkit.WaitForEvent();
            if (event.kind == EventKind::ControlEvent) controller.HandleControlEvent(event.id);
            if (event.kind == EventKind::CloseRequest || controller.quitRequested) break;
        }
    }

    // A run still exists only when the window was closed while the watch ran; it records nothing.
    refresher.EndRefresh();
    toolkit.DestroyMainWindow();
    return 0;
}

}  // namespace davlo
