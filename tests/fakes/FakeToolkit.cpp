#include "tests/fakes/FakeToolkit.h"

#include <algorithm>

#include "platform/WholeText.h"
#include "stopwatch/Controls.h"

namespace davlo::testing {
namespace {

std::string Place(Rect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

std::string Colour(Rgb c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace

bool FakeToolkit::OpenMainWindow(const std::string& title, int clientWidth, int clientHeight) {
    calls.push_back("OpenMainWindow(" + title + "," + std::to_string(clientWidth) + "," +
                    std::to_string(clientHeight) + ")");
    windowOpen = !failWindow;
    return windowOpen;
}

void FakeToolkit::MakeTopmost() { calls.push_back("MakeTopmost"); }

void FakeToolkit::SetWindowIcon(int icon) { calls.push_back("SetWindowIcon(" + std::to_string(icon) + ")"); }

namespace {

// The short names the recorded calls give each kind.
const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return "button";
        case ControlKind::LineEdit:
            return "line";
        case ControlKind::MultiLineBox:
            return "rich";
    }
    return "?";
}

}  // namespace

bool FakeToolkit::Create(ControlKind kind, ControlId id, Rect place, const std::string& text) {
    calls.push_back(std::string("Create(") + KindName(kind) + "," + std::to_string(id) + "," + Place(place) +
                    "," + text + ")");
    if (!windowOpen) return false;
    if (std::find(failingControls.begin(), failingControls.end(), id) != failingControls.end()) return false;
    FakeControl made;
    made.kind = kind;
    made.place = place;
    made.text = text;
    controls[id] = made;
    return true;
}

bool FakeToolkit::CreateButton(ControlId id, Rect place, const std::string& caption) {
    return Create(ControlKind::Button, id, place, caption);
}

bool FakeToolkit::CreateLineEdit(ControlId id, Rect place, const std::string& text) {
    return Create(ControlKind::LineEdit, id, place, text);
}

bool FakeToolkit::CreateMultiLineBox(ControlId id, Rect place) {
    return Create(ControlKind::MultiLineBox, id, place, "");
}

void FakeToolkit::SetText(ControlId id, const std::string& text) {
    calls.push_back("SetText(" + std::to_string(id) + "," + text + ")");
    if (controls.count(id)) controls[id].text = text;
}

void FakeToolkit::SetRunningText(ControlId id, const std::string& text) {
    calls.push_back("SetRunningText(" + std::to_string(id) + "," + text + ")");
    if (controls.count(id)) controls[id].text = text;
}

void FakeToolkit::SetVisible(ControlId id, bool visible) {
    calls.push_back(std::string(visible ? "Show(" : "Hide(") + std::to_string(id) + ")");
    if (controls.count(id)) controls[id].visible = visible;
}

void FakeToolkit::SetTooltip(ControlId id, const std::string& text) {
    calls.push_back("SetTooltip(" + std::to_string(id) + "," + text + ")");
    if (controls.count(id)) controls[id].tooltip = text;
}

void FakeToolkit::SetAccessibleName(ControlId id, const std::string& name) {
    calls.push_back("SetAccessibleName(" + std::to_string(id) + "," + name + ")");
    if (controls.count(id)) controls[id].accessibleName = name;
}

bool FakeToolkit::SetFont(ControlId id, const FontSpec& font) {
    calls.push_back("SetFont(" + std::to_string(id) + "," + font.face + "," +
                    std::to_string(font.pixelHeight) + "," + std::to_string(font.weight) +
                    (font.widestText.empty() ? "" : "," + font.widestText) + ")");
    if (failFont || !controls.count(id)) return false;
    controls[id].font = font;
    return true;
}

void FakeToolkit::SetTextColour(ControlId id, Rgb colour) {
    calls.push_back("SetTextColour(" + std::to_string(id) + "," + Colour(colour) + ")");
    if (controls.count(id)) controls[id].textColour = colour;
}

void FakeToolkit::SetBackgroundColour(ControlId id, Rgb colour) {
    calls.push_back("SetBackgroundColour(" + std::to_string(id) + "," + Colour(colour) + ")");
    if (controls.count(id)) controls[id].backgroundColour = colour;
}

FakeControl* FakeToolkit::Box(ControlId id) {
    const auto found = controls.find(id);
    return found != controls.end() && found->second.kind == ControlKind::MultiLineBox ? &found->second
                                                                                      : nullptr;
}

void FakeToolkit::InsertLineAtTop(ControlId id, const std::string& text) {
    calls.push_back("InsertLineAtTop(" + std::to_string(id) + "," + text + ")");
    if (FakeControl* box = Box(id)) box->text = text + "\n" + box->text;
}

void FakeToolkit::RemoveAllLines(ControlId id) {
    calls.push_back("RemoveAllLines(" + std::to_string(id) + ")");
    FakeControl* box = Box(id);
    if (!box) return;
    box->text.clear();
    events.push_back({EventKind::ControlEvent, id});
}

std::string FakeToolkit::ReadWholeText(ControlId id) {
    calls.push_back("ReadWholeText(" + std::to_string(id) + ")");
    const FakeControl* box = Box(id);
    return box ? WholeTextOfLines(box->text) : std::string();
}

void FakeToolkit::PutOnClipboard(const std::string& text) {
    calls.push_back("PutOnClipboard");
    clipboardWrites.push_back(text);
    clipboard = text;
}

Event FakeToolkit::WaitForEvent() {
    calls.push_back("WaitForEvent");
    if (events.empty()) {
        ranDry = true;
        if (++emptyWaits > kEmptyWaits) {
            throw FakeToolkitRanDry("the program went on waiting after " + std::to_string(kEmptyWaits) +
                                    " close requests for want of events");
        }
        return {EventKind::CloseRequest, 0};
    }
    const Event event = events.front();
    events.pop_front();
    return event;
}

void FakeToolkit::DestroyMainWindow() {
    calls.push_back("DestroyMainWindow");
    windowOpen = false;
    events.clear();
}

void FakeToolkit::TypeIntoList(const std::string& lines) {
    controls.at(kLapList).text += lines;
    events.push_back({EventKind::ControlEvent, kLapList});
}

}  // namespace davlo::testing
