#pragma once

// Worker threads as the platform provides them: created with a small stack and a timer setting fit for
// short, exact pauses (the pauses themselves are the clock's). Creation may fail; a worker is joined,
// never killed.

#include <functional>
#include <memory>

namespace davlo {

class WorkerThread {
  public:
    virtual ~WorkerThread() = default;
    // Blocks until the worker's body has returned. Call once.
    virtual void Join() = 0;
};

class Threads {
  public:
    virtual ~Threads() = default;
    // Starts body on a new thread at once. Null when no thread can be created.
    virtual std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) = 0;
    // Asks the system for 1 ms timer resolution for the rest of the process. On Windows that setting is
    // the whole process's (and, before Windows 10 2004, the whole system's): every thread's waits and
    // timers follow it, not only the workers'. On Linux each worker is created with a fine timer slack
    // of its own instead, and this does nothing.
    virtual void RaiseTimerResolution() = 0;
};

}  // namespace davlo
