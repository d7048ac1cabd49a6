#pragma once

// The text of an elapsed time, the only way the program writes a time, and the rule that turns two clock
// readings into the span it is given. Nothing here reads a clock or keeps state.

#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace davlo {

// The span from earlierMs to laterMs, two whole-millisecond readings held as doubles, rounded to the
// nearest whole millisecond (exact for such readings).
std::int64_t SpanMs(ClockMs earlierMs, ClockMs laterMs);

// Eleven ASCII characters "hh:mm:ss.cc": hours of the day, minutes, seconds and hundredths of a second.
// Nothing is rounded up: 999 ms gives "00:00:00.99". Whole days are dropped, so 24 h gives
// "00:00:00.00". Negative spans do not occur in use: their text has the same form, but which time it
// reads is unspecified.
std::string ElapsedText(std::int64_t spanMs);

}  // namespace davlo
