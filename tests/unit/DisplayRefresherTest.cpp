#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "stopwatch/Controls.h"
#include "stopwatch/DisplayRefresher.h"
#include "stopwatch/ElapsedText.h"
#include "stopwatch/StopwatchController.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeThreads.h"
#include "tests/fakes/FakeToolkit.h"

namespace davlo {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeThreads;
using testing::FakeToolkit;

// Generous: a slow machine makes these tests slower, never red.
constexpr auto kBound = 20s;

// The test thread plays the user-interface thread: it takes the worker's hand-overs by hand.
class RefresherTest : public ::testing::Test {
  protected:
    RefresherTest() {
        toolkit.OpenMainWindow("t", 180, 180);
        toolkit.CreateLineEdit(kTimeDisplay, {}, "00:00:00");
        toolkit.CreateMultiLineBox(kLapList, {});
        for (ControlId id : {kStartButton, kStopButton, kLapButton, kExitButton, kClearButton}) {
            toolkit.CreateButton(id, {}, "");
        }
    }

    // Waits, with a bound, until the worker has a hand-over waiting.
    bool AwaitHandOver() {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (!toolkit.UiHandOver().HasPending()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    }
    void TakeNext() {
        ASSERT_TRUE(AwaitHandOver());
        ASSERT_TRUE(toolkit.UiHandOver().TakePending());
    }
    // Runs EndRefresh on another thread, so that a hang fails the test instead of stalling it. A hang is a
    // deadlock that nothing else can unblock: the test process ends there, with the reason on record.
    void EndWithinBound(DisplayRefresher& refresher, const char* why = "a sleeping worker's pause is cut") {
        auto ended = std::async(std::launch::async, [&refresher] { refresher.EndRefresh(); });
        if (ended.wait_for(kBound) != std::future_status::ready) {
            ADD_FAILURE() << "EndRefresh did not return: " << why;
            std::fprintf(stderr, "EndRefresh did not return: %s\n", why);
            std::abort();
        }
    }
    std::string Display() { return toolkit.Get(kTimeDisplay).text; }

    static constexpr ClockMs kStartMs = 1'000'000;
    FakeToolkit toolkit;
    FakeClock clock{kStartMs};
    FakeThreads threads;
};

TEST_F(RefresherTest, FirstUpdateComesAtOnceBeforeAnyPause) {
    DisplayRefresher refresher(toolkit, clock, threads);
    refresher.BeginRefresh(kStartMs);
    ASSERT_TRUE(AwaitHandOver());
    EXPECT_EQ(Display(), "00:00:00") << "nothing shown before the hand-over is taken";
    EXPECT_FALSE(clock.Sleeper()) << "the worker waits for its hand-over, not in a pause";
    TakeNext();
    EXPECT_EQ(Display(), "00:00:00.00");
    EndWithinBound(refresher);
}

TEST_F(RefresherTest, EachPauseLastsTwentyFiveMillisecondsOfTheClock) {
    DisplayRefresher refresher(toolkit, clock, threads);
    refresher.BeginRefresh(kStartMs);
    TakeNext();
    for (double pauseEndsMs : {25.0, 50.0, 75.0}) {
        ASSERT_EQ(clock.AwaitSleeper(), kStartMs + pauseEndsMs);
        clock.Advance(24);
        // The sleeper checks the clock at every move, under the clock's lock: still asleep, nothing sent.
        EXPECT_EQ(clock.Sleeper(), kStartMs + pauseEndsMs);
        EXPECT_FALSE(toolkit.UiHandOver().HasPending());
        clock.Advance(1);
        TakeNext();
        EXPECT_EQ(Display(), ElapsedText(static_cast<std::int64_t>(pauseEndsMs)));
    }
    EndWithinBound(refresher);
}

TEST_F(RefresherTest, EndRefreshCutsThePauseShort) {
    // The clock never moves here, so only the cut can end the pause.
    DisplayRefresher refresher(toolkit, clock, threads);
    refresher.BeginRefresh(kStartMs);
    TakeNext();
    ASSERT_TRUE(clock.AwaitSleeper());
    EndWithinBound(refresher, "the stop request cuts the pause short");
    EXPECT_FALSE(clock.Sleeper());
    EXPECT_EQ(Display(), "00:00:00.00");
}

TEST_F(RefresherTest, EachUpdateShowsTheTimeReadForIt) {
    // The clock jumps past the pause's end: the update shows the time read when the pause ended, not the
    // sum of the pauses.
    DisplayRefresher refresher(toolkit, clock, threads);
    refresher.BeginRefresh(kStartMs);
    TakeNext();
    for (double offsetMs : {1'230.0, 61'234.0, 3'600'000.0}) {
        ASSERT_TRUE(clock.AwaitSleeper());
        clock.Set(kStartMs + offsetMs);
        TakeNext();
        EXPECT_EQ(Display(), ElapsedText(static_cast<std::int64_t>(offsetMs)));
    }
    EndWithinBound(refresher);
}

TEST_F(RefresherTest, TheTimerResolutionIsRaisedBeforeTheFirstPauseAndOnlyThen) {
    // Counted for the whole process: a test before this one may have begun the first pause.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        DisplayRefresher refresher(toolkit, clock, threads);
        refresher.BeginRefresh(kStartMs);
        for (int pause = 0; pause < 2; ++pause) {
            TakeNext();
            ASSERT_TRUE(clock.AwaitSleeper());
            EXPECT_EQ(FakeThreads::timerResolutionRaises.load(), 1);
            clock.Advance(25);
        }
        EndWithinBound(refresher);
    }
}

TEST_F(RefresherTest, WithRealPausesTheDisplayKeepsBeingUpdated) {
    // The pauses on the steady clock end by themselves, one after another: hand-overs keep coming, each
    // with a time. How many a second is the benchmark's to measure; here only a pause that never ends, or
    // one of seconds, fails within the bound.
    constexpr int kUpdates = 10;
    clock.realPauses = true;
    DisplayRefresher refresher(toolkit, clock, threads);
    refresher.BeginRefresh(kStartMs);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    int taken = 0;
    while (taken < kUpdates && std::chrono::steady_clock::now() < deadline) {
        if (toolkit.UiHandOver().TakePending()) {
            ++taken;
            EXPECT_EQ(Display(), "00:00:00.00") << "the clock stands still";
        } else {
            std::this_thread::yield();
        }
    }
    refresher.EndRefresh();
    EXPECT_EQ(taken, kUpdates) << "hand-overs within the bound";
}

TEST_F(RefresherTest, EndRefreshDropsAWaitingHandOverAndNothingArrivesAfterIt) {
    DisplayRefresher refresher(toolkit, clock, threads);
    clock.Advance(5'000);
    refresher.BeginRefresh(kStartMs);
    ASSERT_TRUE(AwaitHandOver());
    EndWithinBound(refresher, "a waiting hand-over is dropped, not waited for");
    EXPECT_FALSE(toolkit.UiHandOver().HasPending());
    EXPECT_FALSE(toolkit.UiHandOver().TakePending());
    EXPECT_EQ(Display(), "00:00:00") << "the dropped update never reached the display";
    refresher.EndRefresh();  // A second end returns at once.
}

TEST_F(RefresherTest, WithoutAWorkerThreadEndRefreshReturnsAtOnce) {
    threads.failCreation = true;
    DisplayRefresher refresher(toolkit, clock, threads);
    refresher.BeginRefresh(kStartMs);
    EXPECT_FALSE(toolkit.UiHandOver().HasPending());
    refresher.EndRefresh();
    EXPECT_EQ(Display(), "00:00:00");
}

TEST_F(RefresherTest, ASecondBeginEndsTheFirstRunInsteadOfWaitingForIt) {
    DisplayRefresher refresher(toolkit, clock, threads);
    refresher.BeginRefresh(kStartMs);
    ASSERT_TRUE(AwaitHandOver()) << "the first run's worker waits for its hand-over to be taken";
    clock.Set(kStartMs + 61'000);
    // On another thread, so that a hang fails the test instead of stalling it.
    auto begun = std::async(std::launch::async, [&] { refresher.BeginRefresh(kStartMs + 60'000); });
    if (begun.wait_for(kBound) != std::future_status::ready) std::abort();
    EXPECT_EQ(threads.startAttempts.load(), 2);
    TakeNext();
    EXPECT_EQ(Display(), "00:00:01.00") << "only the second run, counting from its own start, shows";
    EndWithinBound(refresher);
    EXPECT_FALSE(toolkit.UiHandOver().HasPending());
}

// The controller with a live worker: Stop's own time is the last text the display ever gets.
class LiveControllerTest : public RefresherTest {
  protected:
    void Click(ControlId id) { controller.HandleControlEvent(id); }
    DisplayRefresher refresher{toolkit, clock, threads};
    StopwatchController controller{toolkit, clock, refresher};
};

TEST_F(LiveControllerTest, StopWithinTheFirstUpdateShowsStopsTime) {
    Click(kStartButton);
    ASSERT_TRUE(AwaitHandOver());  // The first update waits to be taken when Stop comes.
    clock.Advance(12);
    Click(kStopButton);
    EXPECT_EQ(Display(), "00:00:00.01");
    EXPECT_FALSE(toolkit.UiHandOver().TakePending());
    EXPECT_EQ(toolkit.calls.back().rfind("SetTooltip(31,", 0), 0u);
}

TEST_F(LiveControllerTest, StopAfterUpdatesKeepsTheFinalTime) {
    Click(kStartButton);
    TakeNext();
    for (int update = 0; update < 3; ++update) {
        ASSERT_TRUE(clock.AwaitSleeper()) << "a pause begins when it is entered: move the clock after";
        clock.Advance(400);
        TakeNext();
    }
    clock.Set(kStartMs + 4'321);
    Click(kStopButton);
    EXPECT_EQ(Display(), "00:00:04.32");
    EXPECT_EQ(toolkit.ReadWholeText(kLapList), "00:00:04.32\r\n");
    EXPECT_FALSE(toolkit.UiHandOver().HasPending());
}

TEST_F(LiveControllerTest, StartAfterClearCountsFromTheNewStart) {
    Click(kStartButton);
    clock.Advance(10'000);
    TakeNext();
    Click(kStopButton);
    Click(kClearButton);
    EXPECT_EQ(Display(), "00:00:00");
    Click(kStartButton);  // The clock has not moved since: the new run shows zero, the old one ten seconds.
    TakeNext();
    EXPECT_EQ(Display(), "00:00:00.00");
    Click(kStopButton);
}

}  // namespace
}  // namespace davlo
