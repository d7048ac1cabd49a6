#pragma once

// A clock that does not tick on its own: the test sets and advances it. Safe to read from a worker. A
// worker can sleep on it until it reads a given time; the test can see who sleeps, and until when.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/Clock.h"

namespace davlo::testing {

class FakeClock final : public Clock {
  public:
    explicit FakeClock(double startMs = 5'000'000) : nowMs_(startMs) {}

    double NowMs() override {
        std::lock_guard lock(mutex_);
        return nowMs_;
    }
    void Set(double ms) {
        {
            std::lock_guard lock(mutex_);
            nowMs_ = ms;
        }
        changed_.notify_all();
    }
    void Advance(double ms) {
        {
            std::lock_guard lock(mutex_);
            nowMs_ += ms;
        }
        changed_.notify_all();
    }

    // Worker side: returns once the clock has moved on by ms from now, or once woken with woken() true.
    void SleepFor(double ms, const std::function<bool()>& woken) {
        std::unique_lock lock(mutex_);
        const double untilMs = nowMs_ + ms;
        sleepingUntil_ = untilMs;
        changed_.notify_all();
        changed_.wait(lock, [&] { return nowMs_ >= untilMs || woken(); });
        sleepingUntil_.reset();
        changed_.notify_all();
    }
    // Makes sleepers look at their woken() again.
    void WakeSleepers() {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }

    // Test side: the time that a sleeper waits for, once one sleeps; nothing when none does within the
    // bound, which is generous, so that a slow machine makes a test slower, never red.
    std::optional<double> AwaitSleeper(std::chrono::seconds bound = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, bound, [this] { return sleepingUntil_.has_value(); });
        return sleepingUntil_;
    }
    // Test side, at this moment: the time a sleeper waits for, if one sleeps now.
    std::optional<double> Sleeper() {
        std::lock_guard lock(mutex_);
        return sleepingUntil_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    double nowMs_;
    std::optional<double> sleepingUntil_;
};

}  // namespace davlo::testing
