#pragma once

// The monotonic millisecond clock, readable from any thread. Readings are whole milliseconds from an
// arbitrary origin, held as doubles; only the difference of two readings means anything. The clock also
// makes the pauses that are measured on it.

#include <memory>

#include "platform/Pause.h"

namespace davlo {

// A reading of the clock, in whole milliseconds: a double holds every one of them exactly.
using ClockMs = double;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual ClockMs NowMs() = 0;
    // A new pause on this clock, not yet cut. Making one does not fail.
    virtual std::unique_ptr<Pause> MakePause() = 0;
};

}  // namespace davlo
