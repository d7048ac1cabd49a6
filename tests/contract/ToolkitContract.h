#pragma once

// What every binding of the Toolkit promises the core, as one typed test suite over a driver that plays
// the user and reads the window system. Each binding's tests instantiate it with their own driver:
//
//   struct Driver {
//       Driver();                               // the window built as the program builds it, active
//       Toolkit& Kit();
//       std::vector<Event> Drain();             // the events raised so far, taken without blocking
//       std::optional<Event> NextEvent();       // the wait for one event, failing after a long bound
//       void Click(ControlId id);               // a click on a visible control
//       void ClickTwice(ControlId id);          // two clicks in one batch, before the first is taken
//       void Focus(ControlId id);
//       std::optional<ControlId> Focused();
//       void Press(Key key);                    // a key on the focused control
//       void RequestClose();                    // the window system's close request
//       bool WindowShown();
//       std::string ShownText(ControlId id);    // the text a control shows, UTF-8
//       std::optional<std::string> ClipboardText();  // none when the clipboard offers no text
//       int ListCaret(ControlId id);            // the caret's place in a multi-line box, in characters
//   };
//
// Only what every binding shares is here; what one binding does its own way is tested beside it.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Toolkit.h"
#include "stopwatch/Controls.h"
#include "stopwatch/DisplayRefresher.h"
#include "stopwatch/StopwatchController.h"
#include "tests/fakes/FakeClock.h"
#include "tests/fakes/FakeThreads.h"

namespace davlo::contract {

enum class Key { Tab, ShiftTab, Space, Left, Right, Up, Down, Home, End, PageUp, PageDown };

// The ids of the events raised so far, every one of which must be a control event.
template <typename Driver>
std::vector<ControlId> DrainControlIds(Driver& driver) {
    std::vector<ControlId> ids;
    for (const Event& event : driver.Drain()) {
        EXPECT_EQ(event.kind, EventKind::ControlEvent);
        ids.push_back(event.id);
    }
    return ids;
}

// The program's own commands on the window under test: the real controller, with a clock that only the
// test moves and no live display (no worker thread is started), so that each command's changes are all
// made when Do returns.
struct Commands {
    explicit Commands(Toolkit& toolkit)
        : refresher(toolkit, clock, threads), controller(toolkit, clock, refresher) {
        threads.failCreation = true;
    }
    void Do(ControlId id) { controller.HandleControlEvent(id); }

    testing::FakeClock clock;
    testing::FakeThreads threads;
    DisplayRefresher refresher;
    StopwatchController controller;
};

template <typename Driver>
class ToolkitContract : public ::testing::Test {
  protected:
    std::vector<ControlId> DrainIds() { return DrainControlIds(driver); }
    void Do(ControlId id) { commands.Do(id); }

    Driver driver;
    Toolkit& toolkit = driver.Kit();
    Commands commands{toolkit};
};

TYPED_TEST_SUITE_P(ToolkitContract);

TYPED_TEST_P(ToolkitContract, ProgramsOwnChangesRaiseNothingButRemovingAllLines) {
    Toolkit& kit = this->toolkit;
    kit.SetText(kTimeDisplay, "00:00:01.00");
    kit.SetRunningText(kTimeDisplay, "00:00:01.25");
    kit.SetText(kExitButton, "Exit+Copy");
    kit.SetTooltip(kExitButton, "Exit this App and copy time/lap times");
    kit.SetVisible(kClearButton, true);
    kit.InsertLineAtTop(kLapList, "00:00:01.00");
    kit.SetFont(kTimeDisplay, FontSpec{"Arial", 24, 700, ""});
    kit.SetTextColour(kTimeDisplay, Rgb{1, 2, 3});
    kit.SetTextColour(kLapList, Rgb{1, 2, 3});
    kit.SetBackgroundColour(kLapList, Rgb{4, 5, 6});
    kit.PutOnClipboard("x");
    EXPECT_TRUE(this->driver.Drain().empty());

    kit.RemoveAllLines(kLapList);
    EXPECT_EQ(this->DrainIds(), (std::vector<ControlId>{kLapList}));
    EXPECT_EQ(kit.ReadWholeText(kLapList), "");
}

// An id that names no control: every operation on it does nothing, reads as empty and raises nothing.
TYPED_TEST_P(ToolkitContract, OperationsOnAnUnknownIdDoNothing) {
    Toolkit& kit = this->toolkit;
    constexpr ControlId kUnknown = 77;
    kit.SetText(kUnknown, "text");
    kit.SetVisible(kUnknown, true);
    kit.SetVisible(kUnknown, false);
    kit.SetTooltip(kUnknown, "tip");
    kit.SetAccessibleName(kUnknown, "name");
    EXPECT_FALSE(kit.SetFont(kUnknown, FontSpec{"Arial", 24, 700, ""}));
    kit.SetTextColour(kUnknown, Rgb{1, 2, 3});
    kit.SetBackgroundColour(kUnknown, Rgb{4, 5, 6});
    kit.InsertLineAtTop(kUnknown, "00:00:01.00");
    kit.RemoveAllLines(kUnknown);
    EXPECT_EQ(kit.ReadWholeText(kUnknown), "");
    EXPECT_TRUE(this->driver.Drain().empty());
    EXPECT_EQ(kit.ReadWholeText(kLapList), "") << "the list is untouched";
}

// The multi-line box's own operations on a button or the display: nothing changes and nothing is raised,
// which a binding that sent them on to the control would break (a cleared caption, reported as a click).
TYPED_TEST_P(ToolkitContract, BoxOperationsOnAnotherKindDoNothing) {
    Toolkit& kit = this->toolkit;
    for (const ControlId id : {kStartButton, kExitButton, kTimeDisplay}) {
        const std::string shown = this->driver.ShownText(id);
        kit.InsertLineAtTop(id, "00:00:01.00");
        kit.RemoveAllLines(id);
        EXPECT_EQ(kit.ReadWholeText(id), "") << id;
        EXPECT_EQ(this->driver.ShownText(id), shown) << id;
        EXPECT_TRUE(this->driver.Drain().empty()) << id;
    }
    EXPECT_EQ(kit.ReadWholeText(kLapList), "") << "the list is untouched";
}

// The end of the program: what still waits when the window goes is dropped, and the controls are gone.
TYPED_TEST_P(ToolkitContract, DestroyingTheWindowDropsWaitingEvents) {
    this->driver.Click(kStartButton);
    this->toolkit.DestroyMainWindow();
    EXPECT_TRUE(this->driver.Drain().empty());
    this->toolkit.SetText(kTimeDisplay, "ignored");
    EXPECT_EQ(this->toolkit.ReadWholeText(kLapList), "");
    EXPECT_TRUE(this->driver.Drain().empty());
}

TYPED_TEST_P(ToolkitContract, InsertedLinesGoOnTopWithTheCaretAfterTheBreak) {
    Toolkit& kit = this->toolkit;
    EXPECT_EQ(kit.ReadWholeText(kLapList), "");
    kit.InsertLineAtTop(kLapList, "00:00:01.50");
    EXPECT_EQ(kit.ReadWholeText(kLapList), "00:00:01.50\r\n");
    kit.InsertLineAtTop(kLapList, "00:00:03.25");
    EXPECT_EQ(kit.ReadWholeText(kLapList), "00:00:03.25\r\n00:00:01.50\r\n");
    EXPECT_EQ(this->driver.ListCaret(kLapList), 12);
}

TYPED_TEST_P(ToolkitContract, ClipboardHoldsUnicodeTextAndTheEmptyTextIsAnOffer) {
    this->toolkit.PutOnClipboard("00:00:04.00\r\n00:00:01.50\r\n\xE2\x82\xAC");
    EXPECT_EQ(this->driver.ClipboardText(), "00:00:04.00\r\n00:00:01.50\r\n\xE2\x82\xAC");
    this->toolkit.PutOnClipboard("");
    EXPECT_EQ(this->driver.ClipboardText(), std::optional<std::string>("")) << "an empty offer, not none";
}

TYPED_TEST_P(ToolkitContract, CloseIsReportedAndRefused) {
    this->driver.RequestClose();
    const std::vector<Event> events = this->driver.Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::CloseRequest);
    EXPECT_TRUE(this->driver.WindowShown());
}

// The hand-overs of a running stopwatch: running times, then the text that ends them, which wins.
TYPED_TEST_P(ToolkitContract, TheWaitTakesHandOversAndTheirTextRaisesNothing) {
    std::atomic<bool> handedOver{false};
    std::thread worker([this, &handedOver] {
        this->toolkit.UiHandOver().RunOnUiThread(
            [this] { this->toolkit.SetRunningText(kTimeDisplay, "00:00:00.10"); });
        this->toolkit.UiHandOver().RunOnUiThread([this] {
            this->toolkit.SetRunningText(kTimeDisplay, "00:00:00.20");
            this->toolkit.SetText(kTimeDisplay, "00:00:00.25");
        });
        this->toolkit.UiHandOver().RunOnUiThread([this] { this->driver.RequestClose(); });
        handedOver = true;
    });
    const std::optional<Event> event = this->driver.NextEvent();  // Until the last hand-over has closed.
    // A wait that missed a hand-over's wake-up leaves the worker waiting for it: taken here, the test fails
    // below instead of hanging in the join.
    while (!handedOver) {
        if (!this->toolkit.UiHandOver().TakePending()) std::this_thread::yield();
    }
    worker.join();
    ASSERT_TRUE(event.has_value()) << "the wait did not take the hand-overs";
    EXPECT_EQ(event->kind, EventKind::CloseRequest);
    EXPECT_EQ(this->driver.ShownText(kTimeDisplay), "00:00:00.25");
    EXPECT_TRUE(this->driver.Drain().empty());
}

TYPED_TEST_P(ToolkitContract, FocusFollowsAButtonsPlace) {
    this->driver.Focus(kStartButton);
    this->driver.Drain();
    this->Do(kStartButton);
    EXPECT_EQ(this->driver.Focused(), kStopButton);
    this->toolkit.SetVisible(kStopButton, false);
    this->toolkit.SetVisible(kClearButton, true);
    EXPECT_EQ(this->driver.Focused(), kClearButton);
    this->toolkit.SetVisible(kLapButton, false);  // Not focused: the focus stays where it is.
    EXPECT_EQ(this->driver.Focused(), kClearButton);
    EXPECT_TRUE(this->DrainIds().empty()) << "moving the focus between buttons raises nothing";
}

TYPED_TEST_P(ToolkitContract, ClicksReachTheVisibleButtonOnly) {
    this->driver.Click(kStartButton);
    this->driver.Click(kExitButton);
    EXPECT_EQ(this->DrainIds(), (std::vector<ControlId>{kStartButton, kExitButton}));
    this->toolkit.SetVisible(kStartButton, false);
    this->toolkit.SetVisible(kStopButton, true);
    this->driver.Click(kStopButton);
    EXPECT_EQ(this->DrainIds(), (std::vector<ControlId>{kStopButton}));
}

// Two clicks that arrive in one batch, as on a busy machine: the second acts on what the handler of the
// first left in that place.
TYPED_TEST_P(ToolkitContract, BatchedClicksComeOneEventAtATime) {
    this->driver.Focus(kStartButton);
    this->driver.Drain();
    this->driver.ClickTwice(kStartButton);
    const std::optional<Event> first = this->driver.NextEvent();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->kind, EventKind::ControlEvent);
    EXPECT_EQ(first->id, kStartButton);
    this->Do(first->id);
    std::optional<Event> second = this->driver.NextEvent();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->id, kStopButton) << "the second click acts on the button now shown there";
    this->Do(second->id);
    EXPECT_TRUE(this->DrainIds().empty()) << "the program's own changes raise nothing";
}

// Hiding the focused button and showing its partner moves the focus between the two alone: no text box
// on the way reports gaining or losing it.
TYPED_TEST_P(ToolkitContract, HidingTheFocusedButtonRaisesNothing) {
    this->driver.Focus(kStartButton);
    this->driver.Drain();
    this->Do(kStartButton);
    EXPECT_TRUE(this->DrainIds().empty());
    EXPECT_EQ(this->driver.Focused(), kStopButton);
    this->Do(kStopButton);
    EXPECT_TRUE(this->DrainIds().empty());
    EXPECT_EQ(this->driver.Focused(), kClearButton);
    // The display follows Clear in the tab order, so that is where the focus would go. Clear empties the
    // list, which alone is reported.
    this->Do(kClearButton);
    EXPECT_EQ(this->DrainIds(), (std::vector<ControlId>{kLapList}));
    EXPECT_EQ(this->driver.Focused(), kStartButton);
}

TYPED_TEST_P(ToolkitContract, OnlyTabAndShiftTabMoveTheFocus) {
    // Tab visits the visible controls in creation order; in the list it types a tab instead. The events
    // the text boxes raise are taken after each key, as the program takes them.
    const auto press = [this](Key key) {
        this->driver.Press(key);
        this->driver.Drain();
    };
    this->driver.Focus(kStartButton);
    this->driver.Drain();
    std::vector<std::optional<ControlId>> visited;
    for (int step = 0; step < 4; ++step) {
        press(Key::Tab);
        visited.push_back(this->driver.Focused());
    }
    EXPECT_EQ(visited,
              (std::vector<std::optional<ControlId>>{kExitButton, kTimeDisplay, kLapList, kLapList}));
    EXPECT_EQ(this->toolkit.ReadWholeText(kLapList), "\t\r\n");
    press(Key::ShiftTab);
    EXPECT_EQ(this->driver.Focused(), kTimeDisplay) << "Shift+Tab leaves the list";
    this->driver.Focus(kStartButton);
    this->driver.Drain();
    press(Key::ShiftTab);
    EXPECT_EQ(this->driver.Focused(), kLapList) << "Shift+Tab wraps from the first to the last";

    // Arrow, Home, End and Page keys leave the focus on a button, in either layout of the buttons.
    const struct {
        const char* layout;
        bool running;
        std::vector<ControlId> buttons;
    } table[] = {{"Ready", false, {kStartButton, kExitButton}}, {"Running", true, {kStopButton, kLapButton}}};
    for (const auto& row : table) {
        if (row.running) this->Do(kStartButton);
        for (ControlId button : row.buttons) {
            for (Key key : {Key::Left, Key::Right, Key::Up, Key::Down, Key::Home, Key::End, Key::PageUp,
                            Key::PageDown}) {
                this->driver.Focus(button);
                this->driver.Drain();
                this->driver.Press(key);
                EXPECT_EQ(this->driver.Focused(), button)
                    << row.layout << ", button " << button << ", key " << static_cast<int>(key);
                EXPECT_TRUE(this->driver.Drain().empty())
                    << row.layout << ", button " << button << ", key " << static_cast<int>(key);
            }
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(ToolkitContract, ProgramsOwnChangesRaiseNothingButRemovingAllLines,
                            BoxOperationsOnAnotherKindDoNothing, OperationsOnAnUnknownIdDoNothing,
                            DestroyingTheWindowDropsWaitingEvents,
                            InsertedLinesGoOnTopWithTheCaretAfterTheBreak,
                            ClipboardHoldsUnicodeTextAndTheEmptyTextIsAnOffer, CloseIsReportedAndRefused,
                            TheWaitTakesHandOversAndTheirTextRaisesNothing, FocusFollowsAButtonsPlace,
                            ClicksReachTheVisibleButtonOnly, BatchedClicksComeOneEventAtATime,
                            OnlyTabAndShiftTabMoveTheFocus, HidingTheFocusedButtonRaisesNothing);

}  // namespace davlo::contract
