#pragma once

// The desktop's monotonic millisecond clock, std::chrono::steady_clock truncated to whole milliseconds.

#include "platform/Clock.h"

namespace davlo {

class SteadyClock final : public Clock {
  public:
    double NowMs() override;
};

}  // namespace davlo
