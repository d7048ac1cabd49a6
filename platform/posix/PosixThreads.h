#pragma once

// Worker threads on POSIX threads: a 256 KiB stack, and on Linux a timer slack of 50 µs set inside the
// new thread so that an inherited, larger slack cannot stretch its 25 ms pauses.

#include "platform/Threads.h"

namespace davlo {

class PosixThreads final : public Threads {
  public:
    std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) override;
    // Linux has no process-wide timer resolution; the slack set on each worker is its counterpart.
    void RaiseTimerResolution() override {}
};

}  // namespace davlo
