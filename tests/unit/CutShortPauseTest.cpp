#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/CutShortPause.h"

namespace davlo {
namespace {

using namespace std::chrono_literals;

// Generous: a slow machine makes this test slower, never red.
constexpr auto kBound = 20s;
// Far beyond the bound: within it, only a cut can end such a wait, so no reading of real time decides.
constexpr int kHourMs = 60 * 60 * 1000;

TEST(CutShortPause, ACutEndsTheWaitUnderWayAndEveryLaterOneAtOnce) {
    struct Row {
        const char* what;
        bool cutBeforeTheFirstWait;
        int waits;
    };
    const Row rows[] = {
        {"cut before the one wait", true, 1},
        {"cut before the first of three waits", true, 3},
        {"cut while the worker is on its way into the first of three waits", false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CutShortPause pause;
        if (row.cutBeforeTheFirstWait) pause.Cut();
        auto waited = std::async(std::launch::async, [&pause, &row] {
            for (int i = 0; i < row.waits; ++i) pause.Wait(kHourMs);
        });
        if (!row.cutBeforeTheFirstWait) pause.Cut();
        EXPECT_TRUE(waited.wait_for(kBound) == std::future_status::ready) << "a wait outlived the cut";
        // A pause that has lost its cut is let go, so that the row ends rather than the whole run.
        while (waited.wait_for(10ms) != std::future_status::ready) pause.Cut();
    }
}

}  // namespace
}  // namespace davlo
