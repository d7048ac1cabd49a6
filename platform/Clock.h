#pragma once

// The monotonic millisecond clock, readable from any thread. Readings are whole milliseconds from an
// arbitrary origin, held as doubles; only the difference of two readings means anything.

namespace davlo {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual double NowMs() = 0;
};

}  // namespace davlo
