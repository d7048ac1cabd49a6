#include "platform/posix/BootTimeClock.h"

#include <time.h>

#include "platform/CutShortPause.h"

namespace davlo {

namespace {

// Asked once: a kernel either has the boot clock or does not, and a clock that changed its origin
// between two readings would turn their difference into nonsense.
clockid_t ChooseClock() {
    timespec reading{};
    return clock_gettime(CLOCK_BOOTTIME, &reading) == 0 ? CLOCK_BOOTTIME : CLOCK_MONOTONIC;
}

}  // namespace

BootTimeClock::BootTimeClock() : clockId_(ChooseClock()) {}

ClockMs BootTimeClock::NowMs() {
    timespec reading{};
    clock_gettime(clockId_, &reading);
    const long long wholeMs = static_cast<long long>(reading.tv_sec) * 1000 + reading.tv_nsec / 1000000;
    return static_cast<ClockMs>(wholeMs);
}

std::unique_ptr<Pause> BootTimeClock::MakePause() { return std::make_unique<CutShortPause>(*this); }

}  // namespace davlo
