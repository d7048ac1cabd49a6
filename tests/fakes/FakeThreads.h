#pragma once

// Worker threads for tests: real std::threads, or none at all when the test makes creation fail. A start
// and a join can be made to do something of the test's, so that a test can tell what happened before
// them. The pauses are the clock's (FakeClock's follow it).

#include <atomic>
#include <functional>
#include <thread>

#include "platform/Threads.h"

namespace davlo::testing {

class FakeThreads final : public Threads {
  public:
    std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) override {
        ++startAttempts;
        if (onStart) onStart();
        if (failCreation) return nullptr;
        return std::make_unique<Worker>(std::move(body), [this] {
            if (onJoin) onJoin();
        });
    }
    // Counted for the whole test process, as the raise lasts for the life of a real one.
    void RaiseTimerResolution() override { ++timerResolutionRaises; }
    static inline std::atomic<int> timerResolutionRaises{0};

    bool failCreation = false;
    std::atomic<int> startAttempts{0};
    // Where set, runs on the starting thread at each attempt to start a worker.
    std::function<void()> onStart;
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
