#pragma once

// The pause the real clocks make: a wait on a condition variable, so that a cut ends it at once, on any
// platform the standard library runs on. Made for a clock, it lasts until that clock reads the pause's
// end, which the standard library's steady clock need not agree with (it may stop while the machine
// sleeps, where the program's clock goes on); made without one, it waits on the steady clock.

#include <condition_variable>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Pause.h"

namespace davlo {

class CutShortPause final : public Pause {
  public:
    CutShortPause() = default;
    explicit CutShortPause(Clock& clock) : clock_(&clock) {}

    void Wait(int ms) override;
    void Cut() override;

  private:
    Clock* clock_ = nullptr;
    std::mutex mutex_;
    std::condition_variable cutSignal_;
    bool cut_ = false;
};

}  // namespace davlo
