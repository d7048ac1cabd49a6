#include "platform/CutShortPause.h"

#include <chrono>

namespace davlo {

void CutShortPause::Wait(int ms) {
    std::unique_lock lock(mutex_);
    if (!clock_) {
        cutSignal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cut_; });
        return;
    }
    // The condition variable times its waits on the steady clock: each wait lasts what the clock still
    // lacks of the end, and the clock has the last word.
    const ClockMs endMs = clock_->NowMs() + ms;
    for (double leftMs = ms; leftMs > 0 && !cut_; leftMs = endMs - clock_->NowMs()) {
        cutSignal_.wait_for(lock, std::chrono::duration<double, std::milli>(leftMs), [this] { return cut_; });
    }
}

void CutShortPause::Cut() {
    {
        // Set under the lock, so that a worker between its check and its wait cannot miss the signal.
        std::lock_guard lock(mutex_);
        cut_ = true;
    }
    cutSignal_.notify_all();
}

}  // namespace davlo
