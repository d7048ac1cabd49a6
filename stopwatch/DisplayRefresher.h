#pragma once

// Keeps the time display counting while the watch runs: a worker thread reads the clock, builds the text
// and has the user-interface thread show it, then pauses 25 ms, until it is asked to stop. It records
// nothing; Stop and Lap Time read the clock themselves.

#include <atomic>
#include <memory>
#include <utility>

#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/Toolkit.h"

namespace davlo {

inline constexpr int kRefreshPauseMs = 25;

class DisplayRefresher {
  public:
    DisplayRefresher(Toolkit& toolkit, Clock& clock, Threads& threads);
    ~DisplayRefresher();
    DisplayRefresher(const DisplayRefresher&) = delete;
    DisplayRefresher& operator=(const DisplayRefresher&) = delete;

    // User-interface thread. Begins a run counting from startMs and returns without waiting for its
    // first update. When no worker thread can be had it returns all the same and no run exists. A run
    // that still exists is ended first, as EndRefresh ends it, so there is never more than one.
    void BeginRefresh(ClockMs startMs);
    // User-interface thread. Ends the run, taking and dropping its hand-overs meanwhile, and returns when
    // the worker has ended: nothing of the run reaches the display afterwards. At once when none runs.
    void EndRefresh();

  private:
    struct Run {
        Run(ClockMs start, std::unique_ptr<Pause> made) : startMs(start), pause(std::move(made)) {}
        const ClockMs startMs;
        std::atomic<bool> stopRequested{false};
        const std::unique_ptr<Pause> pause;
        std::unique_ptr<WorkerThread> worker;
    };

    void Refresh(Run& run);

    Toolkit& toolkit_;
    Clock& clock_;
    Threads& threads_;
    std::unique_ptr<Run> run_;
};

}  // namespace davlo
