#pragma once

// Worker threads for tests: real std::threads, or none at all when the test makes creation fail. A join
// can be made to do something of the test's, so that a test can tell what happened before it. The pauses
// are the clock's (FakeClock's follow it).

#include <atomic>
#include <functional>
#include <thread>

#include "platform/Threads.h"

namespace davlo::testing {

class FakeThreads final : public Threads {
  public:
    std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) override {
        ++startAttempts;
        if (failCreation) return nullptr;
        return std::make_unique<Worker>(std::move(body), [this] {
            if (onJoin) onJoin();
        });
    }
    // The desktop's timer resolution is no business of the tests.
    void RaiseTimerResolution() override {}

    bool failCreation = false;
    std::atomic<int> startAttempts{0};
    // Where set, runs on the joining thread after each join: to make a join take time on a fake clock, or
    // to note when it happened.
    std::function<void()> onJoin;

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
