#include "platform/posix/PosixThreads.h"

#include <pthread.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <utility>

namespace davlo {
namespace {

constexpr std::size_t kWorkerStackBytes = 256 * 1024;
constexpr unsigned long kWorkerTimerSlackNs = 50'000;

class PosixWorker final : public WorkerThread {
  public:
    explicit PosixWorker(std::function<void()> body) : body_(std::move(body)) {}
    ~PosixWorker() override { Join(); }

    bool Start() {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
        started_ = pthread_create(&thread_, &attributes, &PosixWorker::Entry, this) == 0;
        pthread_attr_destroy(&attributes);
        return started_;
    }

    void Join() override {
        if (!started_) return;
        pthread_join(thread_, nullptr);
        started_ = false;
    }

  private:
    static void* Entry(void* self) {
#if defined(__linux__)
        prctl(PR_SET_TIMERSLACK, kWorkerTimerSlackNs, 0, 0, 0);
#endif
        static_cast<PosixWorker*>(self)->body_();
        return nullptr;
    }

    std::function<void()> body_;
    pthread_t thread_{};
    bool started_ = false;
};

}  // namespace

std::unique_ptr<WorkerThread> PosixThreads::StartWorker(std::function<void()> body) {
    auto worker = std::make_unique<PosixWorker>(std::move(body));
    if (!worker->Start()) return nullptr;
    return worker;
}

}  // namespace davlo
