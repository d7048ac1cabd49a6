#pragma once

// A clock that does not tick on its own: the test sets and advances it. Safe to read from a worker. Its
// pauses follow it: a worker sleeps until the test has moved the clock on by the whole pause, or until
// the pause is cut, and the test can see who sleeps, and until when. A test of the real rate asks for
// pauses in real time instead (realPauses).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/Clock.h"
#include "platform/CutShortPause.h"

namespace davlo::testing {

class FakeClock final : public Clock {
  public:
    explicit FakeClock(ClockMs startMs = 5'000'000) : nowMs_(startMs) {}

    ClockMs NowMs() override {
        std::lock_guard lock(mutex_);
        return nowMs_;
    }
    std::unique_ptr<Pause> MakePause() override {
        if (realPauses) return std::make_unique<CutShortPause>();
        return std::make_unique<FakeClockPause>(*this);
    }

    // Pauses made from now on wait on the steady clock while readings stay the test's.
    bool realPauses = false;
    void Set(ClockMs ms) {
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
        const ClockMs untilMs = nowMs_ + ms;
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
    std::optional<ClockMs> AwaitSleeper(std::chrono::seconds bound = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, bound, [this] { return sleepingUntil_.has_value(); });
        return sleepingUntil_;
    }
    // Test side, at this moment: the time a sleeper waits for, if one sleeps now.
    std::optional<ClockMs> Sleeper() {
        std::lock_guard lock(mutex_);
        return sleepingUntil_;
    }

  private:
    class FakeClockPause final : public Pause {
      public:
        explicit FakeClockPause(FakeClock& clock) : clock_(clock) {}
        void Wait(int ms) override {
            clock_.SleepFor(ms, [this] { return cut_.load(); });
        }
        void Cut() override {
            cut_.store(true);
            clock_.WakeSleepers();
        }

      private:
        FakeClock& clock_;
        std::atomic<bool> cut_{false};
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    ClockMs nowMs_;
    std::optional<ClockMs> sleepingUntil_;
};

}  // namespace davlo::testing
