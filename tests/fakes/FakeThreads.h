#pragma once

// Worker threads for tests: real std::threads, or none at all when the test makes creation fail. Joining
// one may be made to cost time on a fake clock, so that a test can tell what was read before the join.

#include <atomic>
#include <functional>
#include <thread>

#include "platform/Threads.h"
#include "tests/fakes/FakeClock.h"

namespace davlo::testing {

class FakeThreads final : public Threads {
  public:
    std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) override {
        ++startAttempts;
        if (failCreation) return nullptr;
        return std::make_unique<Worker>(std::move(body), [this] {
            if (clockAdvancedByJoin) clockAdvancedByJoin->Advance(joinCostMs);
        });
    }
    // The desktop's timer resolution is no business of the tests.
    void RaiseTimerResolution() override {}

    bool failCreation = false;
    std::atomic<int> startAttempts{0};
    // Where set, each join moves this clock on by joinCostMs, as a real join takes time.
    FakeClock* clockAdvancedByJoin = nullptr;
    double joinCostMs = 0;

  private:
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
};

}  // namespace davlo::testing
