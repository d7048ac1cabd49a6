#pragma once

// The monotonic millisecond clock on Windows: the high-resolution performance counter, or the system's
// tick count where the machine has no such counter.

#include "platform/Clock.h"

namespace davlo {

class Win32Clock final : public Clock {
  public:
    Win32Clock();
    double NowMs() override;

  private:
    long long countsPerSecond_ = 0;  // 0: no performance counter, use the tick count.
};

}  // namespace davlo
