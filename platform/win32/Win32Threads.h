#pragma once

// Worker threads on Windows: a 64 KiB stack. Creating a worker changes no timer setting: the program
// raises the system timer resolution to 1 ms (RaiseTimerResolution) once its display refresher first
// runs, so that a 25 ms pause is not stretched to the default 15.6 ms tick.

#include "platform/Threads.h"

namespace davlo {

class Win32Threads final : public Threads {
  public:
    std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) override;
    // timeBeginPeriod(1); the raise lasts until the process ends.
    void RaiseTimerResolution() override;
};

}  // namespace davlo
