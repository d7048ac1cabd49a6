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

struct ButtonRow {
    ControlId id;
    Rect place;
    const char* caption;
    const char* tooltip;
};

// Creation order is tab order. Start, Stop and Clear share the left place, Lap Time and Exit the right.
constexpr ButtonRow kButtons[] = {
    {kStartButton, {10, 53, 70, 40}, "Start", "Start Stop Watch"},
    {kStopButton, {10, 53, 70, 40}, "Stop", "Final Stop of running Stop Watch"},
    {kLapButton, {100, 53, 70, 40}, "Lap Time", "add lap time to edit box"},
    {kExitButton, {100, 53, 70, 40}, kExitCaption, kExitTooltip},
    {kClearButton, {10, 53, 70, 40}, "Clear", "Clear time/lap times"},
};
constexpr Rect kTimeDisplayPlace{10, 10, 160, 33};
constexpr Rect kLapListPlace{10, 103, 160, 70};
constexpr const char* kLapListTooltip = "Click for copy lap times to clip board";

}  // namespace

int DisplayFontPixelHeight(int dpiY) {
    const int dpi = dpiY > 0 ? dpiY : kDefaultDpi;
    // Round half away from zero in integers: dpi is positive.
    return (kDisplayFontPoints * dpi * 2 + 72) / (72 * 2);
}

bool BuildMainWindow(Toolkit& toolkit) {
    if (!toolkit.OpenMainWindow("DAVLO StopWatch", kClientWidth, kClientHeight)) return false;
    toolkit.MakeTopmost();
    toolkit.SetWindowIcon();

    for (const ButtonRow& button : kButtons) {
        if (toolkit.CreateButton(button.id, button.place, button.caption)) {
            toolkit.SetTooltip(button.id, button.tooltip);
        }
    }
    toolkit.SetVisible(kStopButton, false);
    toolkit.SetVisible(kLapButton, false);
    toolkit.SetVisible(kExitButton, true);
    toolkit.SetVisible(kClearButton, false);

    toolkit.CreateLineEdit(kTimeDisplay, kTimeDisplayPlace, kResetDisplayText);
    if (toolkit.CreateMultiLineBox(kLapList, kLapListPlace)) toolkit.SetTooltip(kLapList, kLapListTooltip);

    toolkit.SetFont(kTimeDisplay,
                    FontSpec{"Arial", DisplayFontPixelHeight(toolkit.LogicalDpiY()), kBoldWeight});
    toolkit.SetBackgroundColour(kTimeDisplay, kBlack);
    toolkit.SetTextColour(kTimeDisplay, kDisplayGreen);
    toolkit.SetTooltip(kTimeDisplay, std::string("DAVLO Quintabel ") + kVersion + " from " + kMakerUrl);
    return true;
}

}  // namespace davlo
