#pragma once

// Worker threads for tests: real std::threads, or none at all when the test makes creation fail. A join
// can be made to do something of the test's, so that a test can tell what happened before it. Pauses
// follow the test's fake clock: a worker sleeps until the test has moved the clock on by the whole pause,
// or until the pause is cut; a test of the real rate asks for pauses in real time instead.

#include <atomic>
#include <functional>
#include <thread>

#include "platform/CutShortPause.h"
#include "platform/Threads.h"
#include "tests/fakes/FakeClock.h"

namespace davlo::testing {

class FakeThreads final : public Threads {
  public:
    explicit FakeThreads(FakeClock& clock) : clock_(clock) {}

    std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) override {
        ++startAttempts;
        if (failCreation) return nullptr;
        return std::make_unique<Worker>(std::move(body), [this] {
            if (onJoin) onJoin();
        });
    }
    std::unique_ptr<Pause> MakePause() override {
        if (realPauses) return std::make_unique<CutShortPause>();
        return std::make_unique<ClockPause>(clock_);
    }
    // The desktop's timer resolution is no business of the tests.
    void RaiseTimerResolution() override {}

    bool failCreation = false;
    bool realPauses = false;
    std::atomic<int> startAttempts{0};
    // Where set, runs on the joining thread after each join: to make a join take time on a fake clock, or
    // to note when it happened.
    std::function<void()> onJoin;

  private:
    class ClockPause final : public Pause {
      public:
        explicit ClockPause(FakeClock& clock) : clock_(clock) {}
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

    class Worker final : public WorkerThread {
      public:
        Worker(std::function<void()> body, std::function<void()> onJoin)
            : onJoin_(std::move(onJoin)), thread_(std::move(body)) {}
        ~Worker() override { Join(); }
        void Join() override {
            if (!thread_.joinable()) return;
            thread_.join();
            onJoin_();
        }

      private:
        std::function<void()> onJoin_;
        std::thread thread_;
    };

    FakeClock& clock_;
};

}  // namespace davlo::testing
