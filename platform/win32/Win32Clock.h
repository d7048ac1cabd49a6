#pragma once

// The monotonic millisecond clock on Windows: the high-resolution performance counter, or the system's
// tick count where the machine has no such counter. Both go on counting while the machine sleeps or
// hibernates, so a timing that spans a suspend shows the whole span, as on Linux.

#include "platform/Clock.h"

namespace davlo {

class Win32Clock final : public Clock {
  public:
    Win32Clock();
    ClockMs NowMs() override;
    std::unique_ptr<Pause> MakePause() override;

  private:
    long long countsPerSecond_ = 0;  // 0: no performance counter, use the tick count.
};

}  // namespace davlo
