#pragma once

// A clock that does not tick on its own: the test sets and advances it. Safe to read from a worker.

#include <atomic>

#include "platform/Clock.h"

namespace davlo::testing {

class FakeClock final : public Clock {
  public:
    explicit FakeClock(double startMs = 5'000'000) : nowMs_(startMs) {}
    double NowMs() override { return nowMs_.load(); }
    void Set(double ms) { nowMs_.store(ms); }
    void Advance(double ms) { nowMs_.store(nowMs_.load() + ms); }

  private:
    std::atomic<double> nowMs_;
};

}  // namespace davlo::testing
