#include "platform/win32/Win32Clock.h"

#include <windows.h>

#include "platform/CutShortPause.h"

namespace davlo {

Win32Clock::Win32Clock() {
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        countsPerSecond_ = frequency.QuadPart;
}

ClockMs Win32Clock::NowMs() {
    LARGE_INTEGER counter;
    if (countsPerSecond_ > 0 && QueryPerformanceCounter(&counter)) {
        // Split so that counts times 1000 cannot overflow however long the machine has run.
        const long long whole = counter.QuadPart / countsPerSecond_;
        const long long rest = counter.QuadPart % countsPerSecond_;
        return static_cast<ClockMs>(whole * 1000 + rest * 1000 / countsPerSecond_);
    }
    return static_cast<ClockMs>(GetTickCount64());
}

std::unique_ptr<Pause> Win32Clock::MakePause() { return std::make_unique<CutShortPause>(*this); }

}  // namespace davlo
