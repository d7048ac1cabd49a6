#pragma once

// The desktop's monotonic millisecond clock on Linux. It counts the time that passes in the world, the
// time the machine spent suspended included: a timing that spans a closed laptop lid shows the whole
// span, as a stopwatch on the table would. It is CLOCK_BOOTTIME, which never goes back and goes on
// counting through suspend; where the kernel lacks it, CLOCK_MONOTONIC, which stops while suspended.

#include <time.h>

#include "platform/Clock.h"

namespace davlo {

class BootTimeClock final : public Clock {
  public:
    BootTimeClock();
    // Whole milliseconds from the clock's origin (about when the machine started); the part of a
    // millisecond that has not yet passed is dropped, so a reading never runs ahead of the clock.
    ClockMs NowMs() override;
    // Waits until this clock reads the end, suspend and all.
    std::unique_ptr<Pause> MakePause() override;

  private:
    clockid_t clockId_;
};

}  // namespace davlo
