#include "platform/SteadyClock.h"

#include <chrono>

namespace davlo {

double SteadyClock::NowMs() {
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceOrigin).count());
}

}  // namespace davlo
