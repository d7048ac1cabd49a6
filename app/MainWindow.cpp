#include "app/MainWindow.h"

#include <string>

#include "app/BuildInfo.h"
#include "stopwatch/Controls.h"

namespace davlo {
namespace {

constexpr int kDefaultDpi = 96;
constexpr int kDisplayFontPoints = 18;
constexpr int kBoldWeight = 700;
constexpr Rgb kDisplayGreen{29, 223, 4};
constexpr Rgb kBlack{0, 0, 0};

constexpr const char* kLapListTooltip = "Click for copy lap times to clip board";
// As wide as any time the display shows: the display's faces have digits of one width.
constexpr const char* kWidestDisplayText = "00:00:00.00";

// Creation order is tab order. Start, Stop and Clear share the left place, Lap Time and Exit the right.
using enum ControlKind;
constexpr ControlRow kControls[] = {
    {kStartButton, Button, {10, 53, 70, 40}, "Start", "Start Stop Watch", nullptr, true},
    {kStopButton, Button, {10, 53, 70, 40}, "Stop", "Final Stop of running Stop Watch", nullptr, false},
    {kLapButton, Button, {100, 53, 70, 40}, "Lap Time", "add lap time to edit box", nullptr, false},
    {kExitButton, Button, {100, 53, 70, 40}, kExitCaption, kExitTooltip, nullptr, true},
    {kClearButton, Button, {10, 53, 70, 40}, "Clear", "Clear time/lap times", nullptr, false},
    {kTimeDisplay, LineEdit, {10, 10, 160, 33}, kResetDisplayText, nullptr, "Elapsed time", true},
    {kLapList, MultiLineBox, {10, 103, 160, 70}, "", kLapListTooltip, "Lap times", true},
};
constexpr std::span<const ControlRow> kButtons{kControls, 5};
constexpr const ControlRow& kDisplayRow = kControls[5];
constexpr const ControlRow& kListRow = kControls[6];
static_assert(kDisplayRow.id == kTimeDisplay && kListRow.id == kLapList, "the boxes follow the five buttons");

}  // namespace

std::span<const ControlRow> MainWindowControls() { return kControls; }

std::string DisplayTooltip() { return std::string("DAVLO Quintabel ") + kVersion + " from " + kMakerUrl; }

int DisplayFontPixelHeight(int dpiY) {
    const int dpi = dpiY > 0 ? dpiY : kDefaultDpi;
    // Round half away from zero in integers: dpi is positive.
    return (kDisplayFontPoints * dpi * 2 + 72) / (72 * 2);
}

bool BuildMainWindow(Toolkit& toolkit) {
    if (!toolkit.OpenMainWindow("DAVLO StopWatch", kClientWidth, kClientHeight)) return false;
    toolkit.MakeTopmost();
    toolkit.SetWindowIcon(kProgramIcon);

    for (const ControlRow& button : kButtons) {
        if (toolkit.CreateButton(button.id, button.place, button.text)) {
            toolkit.SetTooltip(button.id, button.tooltip);
        }
    }
    // Start was created visible and stays so; Exit, visible too, is shown all the same.
    for (const ControlRow& button : kButtons.subspan(1)) toolkit.SetVisible(button.id, button.shownAtStart);

    if (toolkit.CreateLineEdit(kTimeDisplay, kDisplayRow.place, kDisplayRow.text)) {
        toolkit.SetAccessibleName(kTimeDisplay, kDisplayRow.accessibleName);
    }
    if (toolkit.CreateMultiLineBox(kLapList, kListRow.place)) {
        toolkit.SetTooltip(kLapList, kListRow.tooltip);
        toolkit.SetAccessibleName(kLapList, kListRow.accessibleName);
    }

    toolkit.SetFont(kTimeDisplay, FontSpec{"Arial", DisplayFontPixelHeight(toolkit.LogicalDpiY()),
                                           kBoldWeight, kWidestDisplayText});
    toolkit.SetBackgroundColour(kTimeDisplay, kBlack);
    toolkit.SetTextColour(kTimeDisplay, kDisplayGreen);
    toolkit.SetTooltip(kTimeDisplay, DisplayTooltip());
    return true;
}

}  // namespace davlo
