#pragma once

// How a worker thread has a piece of work run on the user-interface thread and waits until it has been
// taken. There is one worker at a time (BeginWorker starts its turn), and as it blocks until its piece is
// taken, one piece is outstanding at a time; two workers posting at once are not provided for. The
// toolkit's event wait calls TakePending when the wake-up
// arrives; a thread that ends the worker drains with DiscardUntilWorkerFinished instead of a bare join,
// so a worker blocked in RunOnUiThread can always finish. Neither side holds the lock while it waits.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace davlo {

class HandOver {
  public:
    using Work = std::function<void()>;

    // The binding's wake-up: called on the worker thread after each post, it must make the
    // user-interface thread call TakePending soon. It must not block. Set it before any worker starts:
    // it is read by the worker without a lock.
    void SetWakeUp(std::function<void()> wakeUp);

    // User-interface thread, before a worker starts: forgets that an earlier worker finished.
    void BeginWorker();
    // Worker thread: posts the work and blocks until the user-interface thread has run or dropped it.
    void RunOnUiThread(Work work);
    // Worker thread, its last act: lets DiscardUntilWorkerFinished return.
    void MarkWorkerFinished();

    // User-interface thread: runs the pending work, if any, then releases its worker. True if it ran one.
    bool TakePending();
    // User-interface thread: drops every hand-over posted until the worker has marked itself finished.
    void DiscardUntilWorkerFinished();

    // For tests that drive the hand-over by hand: whether a piece of work waits to be taken.
    bool HasPending();

  private:
    enum class Slot { Empty, Pending, Running };

    std::function<void()> wakeUp_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Slot slot_ = Slot::Empty;
    Work pending_;
    bool workerFinished_ = false;
};

}  // namespace davlo
