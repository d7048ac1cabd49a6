#pragma once

// A toolkit for tests: it records every call as a line of text, keeps the state the calls leave
// (texts, visibility, tooltips, the list, the clipboard), hands out events the test queues, and leaves
// the worker's hand-overs for the test to take.

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ControlKind.h"
#include "platform/Toolkit.h"

namespace davlo::testing {

struct FakeToolkitRanDry : std::logic_error {
    using std::logic_error::logic_error;
};

struct FakeControl {
    ControlKind kind = ControlKind::Button;
    Rect place;
    std::string text;  // For the rich box: its lines joined by '\n', as the box holds them.
    std::string tooltip;
    std::string accessibleName;
    bool visible = true;
    FontSpec font;
    Rgb textColour;
    Rgb backgroundColour;
};

class FakeToolkit final : public Toolkit {
  public:
    bool OpenMainWindow(const std::string& title, int clientWidth, int clientHeight) override;
    void MakeTopmost() override;
    void SetWindowIcon(int icon) override;
    bool CreateButton(ControlId id, Rect place, const std::string& caption) override;
    bool CreateLineEdit(ControlId id, Rect place, const std::string& text) override;
    bool CreateMultiLineBox(ControlId id, Rect place) override;
    void SetText(ControlId id, const std::string& text) override;
    void SetRunningText(ControlId id, const std::string& text) override;
    void SetVisible(ControlId id, bool visible) override;
    void SetTooltip(ControlId id, const std::string& text) override;
    void SetAccessibleName(ControlId id, const std::string& name) override;
    int LogicalDpiY() override { return dpiY; }
    bool SetFont(ControlId id, const FontSpec& font) override;
    void SetTextColour(ControlId id, Rgb colour) override;
    void SetBackgroundColour(ControlId id, Rgb colour) override;
    void InsertLineAtTop(ControlId id, const std::string& text) override;
    void RemoveAllLines(ControlId id) override;
    std::string ReadWholeText(ControlId id) override;
    void PutOnClipboard(const std::string& text) override;
    // Hands out the queued events; once they are used up it answers a close request and notes that the
    // program waited for more than the test gave it. A program that goes on waiting after kEmptyWaits
    // such answers would wait for ever on a real desktop: the wait throws FakeToolkitRanDry, which fails
    // the test at once instead of letting a faulty loop grow the call record without bound.
    Event WaitForEvent() override;
    static constexpr int kEmptyWaits = 3;
    void DestroyMainWindow() override;
    HandOver& UiHandOver() override { return handOver_; }

    // What the test does as the user.
    void Click(ControlId id) { events.push_back({EventKind::ControlEvent, id}); }
    void Close() { events.push_back({EventKind::CloseRequest, 0}); }
    void TypeIntoList(const std::string& lines);

    // Whole-state helpers.
    const FakeControl& Get(ControlId id) const { return controls.at(id); }
    bool Visible(ControlId id) const { return controls.count(id) && controls.at(id).visible; }

    std::vector<std::string> calls;
    std::map<ControlId, FakeControl> controls;
    std::deque<Event> events;
    std::vector<std::string> clipboardWrites;
    std::string clipboard = "earlier text of another program";
    bool windowOpen = false;
    bool failWindow = false;
    std::vector<ControlId> failingControls;
    bool failFont = false;
    int dpiY = 96;
    bool ranDry = false;
    int emptyWaits = 0;

  private:
    // The multi-line box of that id; null for an id of another kind or of none.
    FakeControl* Box(ControlId id);
    bool Create(ControlKind kind, ControlId id, Rect place, const std::string& text);

    HandOver handOver_;  // With no wake-up: the test takes the hand-overs itself.
};

}  // namespace davlo::testing
