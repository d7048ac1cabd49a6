#pragma once

// The pause both bindings give their workers: a wait on a condition variable against the steady clock,
// so that a cut ends it at once, on any platform the standard library runs on.

#include <condition_variable>
#include <mutex>

#include "platform/Threads.h"

namespace davlo {

class CutShortPause final : public Pause {
  public:
    void Wait(int ms) override;
    void Cut() override;

  private:
    std::mutex mutex_;
    std::condition_variable cutSignal_;
    bool cut_ = false;
};

}  // namespace davlo
