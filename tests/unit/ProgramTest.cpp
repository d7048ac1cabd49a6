#include <gtest/gtest.h>

#include <algorithm>

#include "app/Program.h"
#include "stopwatch/Controls.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeThreads.h"
#include "tests/fakes/FakeToolkit.h"

namespace davlo {
namespace {

using testing::FakeClock;
using testing::FakeThreads;
using testing::FakeToolkit;

class ProgramTest : public ::testing::Test {
  protected:
    int Run() { return RunProgram(toolkit, clock, threads); }
    std::size_t Count(const std::string& call) {
        return static_cast<std::size_t>(std::count(toolkit.calls.begin(), toolkit.calls.end(), call));
    }
    std::size_t IndexOf(const std::string& call) {
        return static_cast<std::size_t>(std::find(toolkit.calls.begin(), toolkit.calls.end(), call) -
                                        toolkit.calls.begin());
    }

    FakeToolkit toolkit;
    FakeClock clock;
    FakeThreads threads;
};

TEST_F(ProgramTest, CloseRequestEndsTheLoopWithoutCopying) {
    threads.failCreation = true;
    toolkit.Click(kStartButton);
    toolkit.Click(kLapButton);
    toolkit.Click(kStopButton);
    toolkit.Close();
    toolkit.Click(kClearButton);  // Waiting when the loop ends: dropped.
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(toolkit.ranDry);
    EXPECT_EQ(Count("WaitForEvent"), 4u);
    EXPECT_EQ(Count("RemoveAllLines(11)"), 0u);
    EXPECT_TRUE(toolkit.clipboardWrites.empty());
    EXPECT_EQ(toolkit.calls.back(), "DestroyMainWindow");
}

TEST_F(ProgramTest, TheEndEndsTheRefresherBeforeItDestroysTheWindow) {
    // The window is closed while the watch runs: its worker is joined while the window still exists.
    threads.onJoin = [this] { toolkit.calls.push_back("JoinWorker"); };
    toolkit.Click(kStartButton);
    toolkit.Close();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(threads.startAttempts, 1);
    ASSERT_EQ(Count("JoinWorker"), 1u);
    EXPECT_LT(IndexOf("JoinWorker"), IndexOf("DestroyMainWindow"));
    // The worker may still have been handing over when the close came; the end drains it.
    EXPECT_FALSE(toolkit.UiHandOver().HasPending());
    EXPECT_EQ(Count("InsertLineAtTop(11,00:00:00.00)"), 0u) << "no time recorded";
}

TEST(FakeToolkitTest, ALoopThatIgnoresCloseRequestsFailsAfterAFewEmptyWaits) {
    FakeToolkit toolkit;
    toolkit.Click(kStartButton);
    int waits = 0;
    EXPECT_THROW(
        for (;;) {
            toolkit.WaitForEvent();
            ++waits;
        },
        testing::FakeToolkitRanDry);
    EXPECT_EQ(waits, 1 + FakeToolkit::kEmptyWaits) << "the queued click, then the close requests";
}

TEST_F(ProgramTest, ExitEndsTheLoopBeforeAnyFurtherEvent) {
    toolkit.Click(kExitButton);
    toolkit.Click(kLapList);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Count("WaitForEvent"), 1u);
    EXPECT_TRUE(toolkit.clipboardWrites.empty());
}

TEST_F(ProgramTest, EventsRaisedByAHandlerWaitForTheirOwnTurn) {
    threads.failCreation = true;
    for (ControlId id : {kStartButton, kStopButton, kClearButton}) toolkit.Click(id);
    toolkit.Close();
    Run();
    // Clear's own list event comes after the close request that was already waiting, so it is dropped.
    EXPECT_TRUE(toolkit.clipboardWrites.empty());
    EXPECT_EQ(Count("WaitForEvent"), 4u);
}

TEST_F(ProgramTest, UnknownIdsAndOtherEventsChangeNothing) {
    toolkit.events = {{EventKind::OtherEvent, 0},
                      {EventKind::ControlEvent, kTimeDisplay},
                      {EventKind::ControlEvent, 99},
                      {EventKind::OtherEvent, kExitButton},
                      {EventKind::CloseRequest, 0}};
    Run();
    const std::size_t firstWait = IndexOf("WaitForEvent");
    std::vector<std::string> afterBuild(toolkit.calls.begin() + static_cast<std::ptrdiff_t>(firstWait),
                                        toolkit.calls.end());
    EXPECT_EQ(afterBuild.size(), 6u);
    EXPECT_EQ(std::count(afterBuild.begin(), afterBuild.end(), "WaitForEvent"), 5);
    EXPECT_EQ(afterBuild.back(), "DestroyMainWindow");
}

TEST_F(ProgramTest, WindowThatCannotOpenEndsAtOnceWithStatusZero) {
    toolkit.failWindow = true;
    toolkit.Click(kStartButton);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Count("WaitForEvent"), 0u);
    EXPECT_EQ(toolkit.calls.front(), "OpenMainWindow(DAVLO StopWatch,180,180)");
    EXPECT_EQ(toolkit.calls.size(), 2u) << "nothing but the attempt and the end";
    EXPECT_EQ(toolkit.calls.back(), "DestroyMainWindow");
}

}  // namespace
}  // namespace davlo
