#pragma once

// Worker threads for tests: real std::threads, or none at all when the test makes creation fail.

#include <atomic>
#include <thread>

#include "platform/Threads.h"

namespace davlo::testing {

class FakeThreads final : public Threads {
  public:
    std::unique_ptr<WorkerThread> StartWorker(std::function<void()> body) override {
        ++startAttempts;
        if (failCreation) return nullptr;
        return std::make_unique<Worker>(std::move(body));
    }
    // The desktop's timer resolution is no business of the tests.
    void RaiseTimerResolution() override {}

    bool failCreation = false;
    std::atomic<int> startAttempts{0};

  private:
    class Worker final : public WorkerThread {
      public:
        explicit Worker(std::function<void()> body) : thread_(std::move(body)) {}
        ~Worker() override { Join(); }
        void Join() override {
            if (thread_.joinable()) thread_.join();
        }

      private:
        std::thread thread_;
    };
};

}  // namespace davlo::testing
