#include <gtest/gtest.h>

#include "stopwatch/Controls.h"
#include "stopwatch/StopwatchController.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeThreads.h"
#include "tests/fakes/FakeToolkit.h"

namespace davlo {
namespace {

using testing::FakeClock;
using testing::FakeThreads;
using testing::FakeToolkit;

// The window as built, a watch without a live display (no worker thread can be had), and a clock that
// only moves when the test moves it. Events are handed over the way the loop does: one at a time.
class ControllerTest : public ::testing::Test {
  protected:
    ControllerTest() {
        threads.failCreation = true;
        toolkit.OpenMainWindow("t", 180, 180);
        for (ControlId id : {kStartButton, kStopButton, kLapButton, kExitButton, kClearButton}) {
            toolkit.CreateButton(id, {}, "caption");
        }
        toolkit.SetText(kExitButton, "Exit");
        toolkit.SetTooltip(kExitButton, "Exit this App");
        for (ControlId id : {kStopButton, kLapButton, kClearButton}) toolkit.SetVisible(id, false);
        toolkit.CreateLineEdit(kTimeDisplay, {}, "00:00:00");
        toolkit.CreateMultiLineBox(kLapList, {});
        toolkit.calls.clear();
    }

    // Clicks and then handles every event that is waiting, including those the handlers raise.
    void Do(ControlId id) {
        toolkit.Click(id);
        HandleWaiting();
    }
    void HandleWaiting() {
        while (!toolkit.events.empty()) {
            const Event event = toolkit.events.front();
            toolkit.events.pop_front();
            controller.HandleControlEvent(event.id);
        }
    }
    void At(double secondsAfterStart) { clock.Set(kStartMs + secondsAfterStart * 1000); }
    std::string List() { return toolkit.ReadWholeText(kLapList); }

    static constexpr ClockMs kStartMs = 7'000'000;
    FakeToolkit toolkit;
    FakeClock clock{kStartMs};
    FakeThreads threads;
    DisplayRefresher refresher{toolkit, clock, threads};
    StopwatchController controller{toolkit, clock, refresher};
};

TEST_F(ControllerTest, LapTimesCountFromStartNewestFirst) {
    Do(kStartButton);
    At(10);
    Do(kLapButton);
    At(25);
    Do(kLapButton);
    EXPECT_EQ(List(), "00:00:25.00\r\n00:00:10.00\r\n");
    EXPECT_TRUE(toolkit.clipboardWrites.empty()) << "inserting a line copies nothing";
}

TEST_F(ControllerTest, StopShowsAndRecordsTheFinalTimeAndExitCopiesAll) {
    Do(kStartButton);
    At(1.5);
    Do(kLapButton);
    At(3.25);
    Do(kLapButton);
    At(4);
    Do(kStopButton);
    EXPECT_EQ(toolkit.Get(kTimeDisplay).text, "00:00:04.00");
    EXPECT_EQ(controller.watchState, WatchState::Stopped);
    EXPECT_EQ(toolkit.Get(kExitButton).text, "Exit+Copy");

    At(60);  // Time after Stop changes nothing.
    Do(kExitButton);
    ASSERT_EQ(toolkit.clipboardWrites.size(), 1u);
    EXPECT_EQ(toolkit.clipboard, "00:00:04.00\r\n00:00:03.25\r\n00:00:01.50\r\n");
    EXPECT_EQ(toolkit.clipboard.size(), 39u);
    EXPECT_TRUE(controller.quitRequested);
    EXPECT_EQ(toolkit.Get(kTimeDisplay).text, "00:00:04.00");
}

TEST_F(ControllerTest, StopReadsTheClockBeforeEndingTheRefresher) {
    // A live display whose end takes half a second on the clock: the final time is the one read before.
    threads.failCreation = false;
    threads.onJoin = [this] { clock.Advance(500); };
    Do(kStartButton);
    At(2);
    toolkit.calls.clear();
    Do(kStopButton);
    const std::vector<std::string> expected = {"SetText(10,00:00:02.00)",
                                               "InsertLineAtTop(11,00:00:02.00)",
                                               "Hide(2)",
                                               "Show(4)",
                                               "Hide(3)",
                                               "SetText(31,Exit+Copy)",
                                               "Show(31)",
                                               "SetTooltip(31,Exit this App and copy time/lap times)"};
    EXPECT_EQ(toolkit.calls, expected);
}

TEST_F(ControllerTest, StartAndClearMakeTheirChangesInTheirOrder) {
    // The refresher is begun before the buttons change; Clear empties the list before the display.
    threads.onStart = [this] { toolkit.calls.push_back("BeginRefresh"); };
    Do(kStartButton);
    EXPECT_EQ(toolkit.calls,
              (std::vector<std::string>{"BeginRefresh", "Hide(1)", "Show(2)", "Show(3)", "Hide(31)"}));
    Do(kStopButton);
    toolkit.calls.clear();
    controller.HandleControlEvent(kClearButton);  // Clear's own steps, without the list event it raises.
    EXPECT_EQ(toolkit.calls,
              (std::vector<std::string>{"RemoveAllLines(11)", "SetText(10,00:00:00)", "Hide(4)", "Show(1)",
                                        "SetText(31,Exit)", "SetTooltip(31,Exit this App)"}));
}

TEST_F(ControllerTest, ButtonsCaptionsAndTooltipsFollowTheState) {
    struct Layout {
        WatchState state;
        ControlId left;
        ControlId right;
        const char* exitCaption;
        const char* exitTooltip;
    };
    auto expectLayout = [&](const Layout& layout) {
        EXPECT_EQ(controller.watchState, layout.state);
        for (ControlId id : {kStartButton, kStopButton, kClearButton}) {
            EXPECT_EQ(toolkit.Visible(id), id == layout.left) << "left place, control " << id;
        }
        for (ControlId id : {kLapButton, kExitButton}) {
            EXPECT_EQ(toolkit.Visible(id), id == layout.right) << "right place, control " << id;
        }
        EXPECT_EQ(toolkit.Get(kExitButton).text, layout.exitCaption);
        EXPECT_EQ(toolkit.Get(kExitButton).tooltip, layout.exitTooltip);
    };
    const Layout ready{WatchState::Ready, kStartButton, kExitButton, "Exit", "Exit this App"};
    const Layout running{WatchState::Running, kStopButton, kLapButton, "Exit", "Exit this App"};
    const Layout stopped{WatchState::Stopped, kClearButton, kExitButton, "Exit+Copy",
                         "Exit this App and copy time/lap times"};

    expectLayout(ready);
    for (int timing = 0; timing < 2; ++timing) {
        Do(kStartButton);
        expectLayout(running);
        Do(kStopButton);
        expectLayout(stopped);
        Do(kClearButton);
        expectLayout(ready);
        EXPECT_EQ(toolkit.Get(kTimeDisplay).text, "00:00:00");
    }
}

TEST_F(ControllerTest, StartAndStopWithoutLapLeaveOneLine) {
    Do(kStartButton);
    At(0.004);
    Do(kStopButton);
    EXPECT_EQ(List(), "00:00:00.00\r\n");
}

TEST_F(ControllerTest, TwoLapsInOneHundredthGiveEqualLines) {
    Do(kStartButton);
    At(1.231);
    Do(kLapButton);
    At(1.239);
    Do(kLapButton);
    EXPECT_EQ(List(), "00:00:01.23\r\n00:00:01.23\r\n");
}

TEST_F(ControllerTest, ClearEmptiesListAndClipboardThroughItsListEvent) {
    Do(kStartButton);
    At(3);
    Do(kStopButton);
    Do(kClearButton);
    EXPECT_EQ(List(), "");
    ASSERT_EQ(toolkit.clipboardWrites.size(), 1u);
    EXPECT_EQ(toolkit.clipboard, "");
    EXPECT_EQ(toolkit.Get(kTimeDisplay).text, "00:00:00");

    Do(kExitButton);  // Nothing more to copy.
    EXPECT_EQ(toolkit.clipboardWrites.size(), 1u);
    EXPECT_TRUE(controller.quitRequested);
}

TEST_F(ControllerTest, ExitWithEmptyListLeavesTheClipboardAlone) {
    Do(kExitButton);
    EXPECT_TRUE(toolkit.clipboardWrites.empty());
    EXPECT_EQ(toolkit.clipboard, "earlier text of another program");
    EXPECT_TRUE(controller.quitRequested);
}

TEST_F(ControllerTest, ListEventCopiesWhatTheListHolds) {
    toolkit.events.push_back({EventKind::ControlEvent, kLapList});  // A click into the empty list.
    HandleWaiting();
    ASSERT_EQ(toolkit.clipboardWrites.size(), 1u);
    EXPECT_EQ(toolkit.clipboard, "");
}

TEST_F(ControllerTest, TypedTextIsCopiedOnEveryChangeAndByExitInReady) {
    toolkit.TypeIntoList("a");
    HandleWaiting();
    toolkit.TypeIntoList("b\tc\xC2\xA0");
    HandleWaiting();
    EXPECT_EQ(toolkit.clipboardWrites, (std::vector<std::string>{"a\r\n", "ab\tc\xC2\xA0\r\n"}));

    Do(kStartButton);
    At(2);
    Do(kLapButton);
    EXPECT_EQ(List(), "00:00:02.00\r\nab\tc\xC2\xA0\r\n") << "a new time goes on a line of its own";
    Do(kStopButton);
    Do(kClearButton);
    toolkit.TypeIntoList("note");
    HandleWaiting();
    ASSERT_EQ(toolkit.Get(kExitButton).text, "Exit");
    Do(kExitButton);
    EXPECT_EQ(toolkit.clipboard, "note\r\n");
}

TEST_F(ControllerTest, ListEmptiedByTheUserIsNotCopiedByExitCopy) {
    Do(kStartButton);
    Do(kStopButton);
    toolkit.controls[kLapList].text.clear();
    Do(kExitButton);
    EXPECT_TRUE(toolkit.clipboardWrites.empty());
}

TEST_F(ControllerTest, DisplayAndOtherIdsMakeNoHandlerAct) {
    for (ControlId id : {kTimeDisplay, 0, 5, 12, 30, 32, -1}) controller.HandleControlEvent(id);
    EXPECT_TRUE(toolkit.calls.empty());
    EXPECT_EQ(controller.watchState, WatchState::Ready);
    EXPECT_FALSE(controller.quitRequested);
}

TEST_F(ControllerTest, WithoutWorkerDisplayKeepsResetTextUntilStop) {
    Do(kStartButton);
    EXPECT_EQ(threads.startAttempts, 1);
    EXPECT_EQ(controller.watchState, WatchState::Running);
    At(5);
    Do(kLapButton);
    EXPECT_EQ(toolkit.Get(kTimeDisplay).text, "00:00:00");
    At(7.5);
    Do(kStopButton);
    EXPECT_EQ(toolkit.Get(kTimeDisplay).text, "00:00:07.50");
    EXPECT_EQ(List(), "00:00:07.50\r\n00:00:05.00\r\n");
}

TEST_F(ControllerTest, NewTimingCountsFromItsOwnStart) {
    Do(kStartButton);
    At(4);
    Do(kStopButton);
    Do(kClearButton);
    At(100);
    Do(kStartButton);
    At(101);
    Do(kStopButton);
    EXPECT_EQ(List(), "00:00:01.00\r\n");
}

}  // namespace
}  // namespace davlo
