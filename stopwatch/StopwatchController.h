#pragma once

// The state of the watch and the handler of every command the user gives through the window. The
// recorded times exist only as the text of the lap list; the controller decides what reaches the
// clipboard, and when. It runs on the user-interface thread and reaches the window only through Toolkit.

#include "platform/Clock.h"
#include "platform/Toolkit.h"
#include "stopwatch/DisplayRefresher.h"

namespace davlo {

enum class WatchState { Ready, Running, Stopped };

class StopwatchController {
  public:
    StopwatchController(Toolkit& toolkit, Clock& clock, DisplayRefresher& refresher);

    // Runs the handler of the control that raised an event; ids without a handler are ignored.
    void HandleControlEvent(ControlId id);

    WatchState watchState = WatchState::Ready;
    ClockMs startMs = 0;
    ClockMs nowMs = 0;
    bool quitRequested = false;

  private:
    void onStart();
    void onStop();
    void onLapTime();
    void onClear();
    void onExit();
    void onListEvent();

    Toolkit& toolkit_;
    Clock& clock_;
    DisplayRefresher& refresher_;
};

}  // namespace davlo
