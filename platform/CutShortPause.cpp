#include "platform/CutShortPause.h"

#include <chrono>

namespace davlo {

void CutShortPause::Wait(int ms) {
    std::unique_lock lock(mutex_);
    cutSignal_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cut_; });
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
