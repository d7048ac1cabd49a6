// A shim that the benchmark preloads into the program it measures, and nothing else loads: it writes down
// the moments at which the process's main thread read the clock the way the handlers do: the program's
// boot-time clock, or the floor's steady clock through the C++ library. Qt's own clock reads, and every read
// of another thread (the display refresher's worker), are passed through untouched and not recorded. The
// program is not changed: the read still returns the clock's value, and the only cost is one write per
// handler read.
//
// DAVLO_CLOCK_READS=PATH names the file that receives one line per read: the CLOCK_MONOTONIC value in
// nanoseconds.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using ClockGetTime = int (*)(clockid_t, timespec*);

ClockGetTime realClockGetTime = nullptr;
std::uintptr_t steadyNowBegin = 0;  // std::chrono::steady_clock::now in the C++ library.
int logFd = -1;
bool ready = false;

// The call from steady_clock::now to clock_gettime lies within the first few dozen bytes of the function.
constexpr std::uintptr_t kSteadyNowSpan = 64;

void Prepare() {
    realClockGetTime = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    steadyNowBegin =
        reinterpret_cast<std::uintptr_t>(dlsym(RTLD_DEFAULT, "_ZNSt6chrono3_V212steady_clock3nowEv"));
    if (const char* path = std::getenv("DAVLO_CLOCK_READS")) {
        logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    ready = true;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* time) {
    if (!ready) Prepare();
    const int result = realClockGetTime(clock, time);
    const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const bool steadyNow = clock == CLOCK_MONOTONIC && steadyNowBegin != 0 && caller >= steadyNowBegin &&
                           caller < steadyNowBegin + kSteadyNowSpan;
    // The program's own clock counts suspended time; nothing else in the process reads that clock.
    const bool bootTime = clock == CLOCK_BOOTTIME;
    if (result == 0 && logFd >= 0 && (steadyNow || bootTime) && syscall(SYS_gettid) == getpid()) {
        timespec monotonic = *time;
        if (bootTime) realClockGetTime(CLOCK_MONOTONIC, &monotonic);
        char line[32];
        const long long ns = static_cast<long long>(monotonic.tv_sec) * 1000000000LL + monotonic.tv_nsec;
        const int length = std::snprintf(line, sizeof line, "%lld\n", ns);
        [[maybe_unused]] const ssize_t written = write(logFd, line, static_cast<std::size_t>(length));
    }
    return result;
}
