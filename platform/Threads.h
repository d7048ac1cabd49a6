#pragma once

// Worker threads as the platform provides them: created with a small stack and a timer setting fit for
// short, exact pauses, and the pauses themselves. Creation may fail; a worker is joined, never killed.

#include <functional>
#include <memory>

namespace davlo {

class WorkerThread {
  public:
    virtual ~WorkerThread() = default;
    // Blocks until the worker's body has returned. Call once.
    virtual void Join() = 0;
};

// A pause of one worker that another thread can cut short, once and for good. The wait is the
// platform's, so that a test's pauses can follow its fake clock instead of real time.
class Pause {
  public:
    virtual ~Pause() = default;
    // The worker's thread. Returns after ms milliseconds, or as soon as the pause is cut; at once when it
    // was cut before.
    virtual void Wait(int ms) = 0;
    // Any thread. Ends the wait under way, if any, and makes every later one return at once.
    virtual void Cut() = 0;
};

class Threads {
  public:
    virtual ~Threads() = default;
    // Starts body on a new thread at once. Null when no thread can be created.
    virtual std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) = 0;
    // A new pause, not yet cut. Making one does not fail.
    virtual std::unique_ptr<Pause> MakePause() = 0;
    // Asks the system for 1 ms timer resolution for the rest of the process. On Windows that setting is
    // the whole process's (and, before Windows 10 2004, the whole system's): every thread's waits and
    // timers follow it, not only the workers'. On Linux each worker is created with a fine timer slack
    // of its own instead, and this does nothing.
    virtual void RaiseTimerResolution() = 0;
};

}  // namespace davlo
