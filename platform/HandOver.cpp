#include "platform/HandOver.h"

#include <utility>

namespace davlo {

void HandOver::SetWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }

void HandOver::BeginWorker() {
    std::lock_guard lock(mutex_);
    workerFinished_ = false;
}

void HandOver::RunOnUiThread(Work work) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(work);
        slot_ = Slot::Pending;
    }
    changed_.notify_all();
    if (wakeUp_) wakeUp_();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return slot_ == Slot::Empty; });
}

void HandOver::MarkWorkerFinished() {
    {
        std::lock_guard lock(mutex_);
        workerFinished_ = true;
    }
    changed_.notify_all();
}

bool HandOver::TakePending() {
    Work work;
    {
        std::lock_guard lock(mutex_);
        if (slot_ != Slot::Pending) return false;
        work = std::move(pending_);
        pending_ = nullptr;
        slot_ = Slot::Running;
    }
    // Run without the lock: the work touches controls, and the worker must not be able to stall it.
    work();
    {
        std::lock_guard lock(mutex_);
        slot_ = Slot::Empty;
    }
    changed_.notify_all();
    return true;
}

void HandOver::DiscardUntilWorkerFinished() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return slot_ == Slot::Pending || workerFinished_; });
        if (slot_ == Slot::Pending) {
            pending_ = nullptr;
            slot_ = Slot::Empty;
            lock.unlock();
            changed_.notify_all();
            lock.lock();
            continue;
        }
        return;
    }
}

bool HandOver::HasPending() {
    std::lock_guard lock(mutex_);
    return slot_ == Slot::Pending;
}

}  // namespace davlo
