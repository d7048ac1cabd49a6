#include "platform/win32/Win32Threads.h"

#include <windows.h>

#include <utility>

#include "platform/win32/Win32SystemLibrary.h"

namespace davlo {
namespace {

constexpr SIZE_T kWorkerStackBytes = 64 * 1024;

class Win32Worker final : public WorkerThread {
  public:
    explicit Win32Worker(std::function<void()> body) : body_(std::move(body)) {}
    ~Win32Worker() override { Join(); }

    bool Start() {
        thread_ = CreateThread(nullptr, kWorkerStackBytes, &Win32Worker::Entry, this,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        return thread_ != nullptr;
    }

    void Join() override {
        if (!thread_) return;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }

  private:
    static DWORD WINAPI Entry(void* self) {
        static_cast<Win32Worker*>(self)->body_();
        return 0;
    }

    std::function<void()> body_;
    HANDLE thread_ = nullptr;
};

}  // namespace

std::unique_ptr<WorkerThread> Win32Threads::StartWorker(std::function<void()> body) {
    auto worker = std::make_unique<Win32Worker>(std::move(body));
    if (!worker->Start()) return nullptr;
    return worker;
}

void Win32Threads::RaiseTimerResolution() {
    // The multimedia library stays loaded: the resolution it sets lasts as long as the process.
    HMODULE library = LoadSystemLibrary(L"winmm.dll");
    if (!library) return;
    using BeginPeriod = UINT(WINAPI*)(UINT);
    // Through the generic function type, which converts to any other without a warning.
    const auto beginPeriod = reinterpret_cast<BeginPeriod>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "timeBeginPeriod")));
    if (beginPeriod) beginPeriod(1);
}

}  // namespace davlo
