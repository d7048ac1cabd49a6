#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// A clock that reads, in turn, the readings it is given, and then the last of them for good.
class ScriptedClock final : public Clock {
  public:
    explicit ScriptedClock(std::vector<ClockMs> readings) : readings_(std::move(readings)) {}
    ClockMs NowMs() override {
        std::lock_guard lock(mutex_);
        ++reads_;
        return readings_[std::min(reads_, readings_.size()) - 1];
    }
    std::unique_ptr<Pause> MakePause() override { return std::make_unique<CutShortPause>(*this); }
    std::size_t Reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }

  private:
    std::mutex mutex_;
    std::vector<ClockMs> readings_;
    std::size_t reads_ = 0;
};

// Made for a clock, a pause lasts until that clock reads its end, however long the steady clock's waits
// took: a clock that lags (the steady clock may run on while the program's clock says otherwise, and the
// other way round) is read until it has got there, and a clock that is there at once ends it.
TEST(CutShortPause, APauseOfAClockLastsUntilThatClockReadsItsEnd) {
    const struct {
        const char* what;
        std::vector<ClockMs> readings;  // The first is the pause's start; the pause is 2 ms.
        std::size_t reads;              // Readings taken when the wait returns.
    } rows[] = {
        {"the clock is at the end after one step", {100, 102}, 2},
        {"the clock lags behind for three steps", {100, 100, 101, 101.5, 102}, 5},
        {"the clock jumps past the end", {100, 5'000}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScriptedClock clock(row.readings);
        auto waited = std::async(std::launch::async, [&clock] { clock.MakePause()->Wait(2); });
        ASSERT_TRUE(waited.wait_for(kBound) == std::future_status::ready);
        EXPECT_EQ(clock.Reads(), row.reads);
    }
}

// The pause reads its clock under its lock and keeps the lock until it waits, and the cut takes the lock:
// once the clock has been read, the cut comes while the worker waits, and only the cut's signal can end
// that wait before the steady clock's long wait runs out.
TEST(CutShortPause, ACutWakesTheWaitUnderWay) {
    constexpr double kLongMs = 2 * std::chrono::duration<double, std::milli>(kBound).count();
    // The clock is at the end at its second reading, so that a pause that missed the signal still ends.
    ScriptedClock clock({100, 100 + kLongMs});
    const std::unique_ptr<Pause> pause = clock.MakePause();
    auto waited =
        std::async(std::launch::async, [&pause, kLongMs] { pause->Wait(static_cast<int>(kLongMs)); });
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (clock.Reads() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_GE(clock.Reads(), 1u) << "the pause did not start";
    pause->Cut();
    EXPECT_TRUE(waited.wait_for(kBound) == std::future_status::ready) << "the cut did not wake the wait";
}

TEST(CutShortPause, APauseOfAClockThatNeverGetsThereEndsOnlyByItsCut) {
    ScriptedClock clock({100});
    const std::unique_ptr<Pause> pause = clock.MakePause();
    auto waited = std::async(std::launch::async, [&pause] { pause->Wait(2); });
    // The clock stands still: the pause goes on reading it, step after step, until it is cut.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (clock.Reads() < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_GE(clock.Reads(), 4u) << "the pause stopped reading its clock";
    EXPECT_TRUE(waited.wait_for(0ms) == std::future_status::timeout) << "it ended before its clock got there";
    pause->Cut();
    EXPECT_TRUE(waited.wait_for(kBound) == std::future_status::ready) << "the cut did not end the wait";
}

}  // namespace
}  // namespace davlo
