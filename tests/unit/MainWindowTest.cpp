#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/BuildInfo.h"
#include "app/MainWindow.h"
#include "stopwatch/Controls.h"
#include "tests/fakes/FakeToolkit.h"

namespace davlo {
namespace {

using testing::FakeControl;
using testing::FakeToolkit;

const std::vector<std::string> kBuildAt96Dpi = {
    "OpenMainWindow(DAVLO StopWatch,180,180)",
    "MakeTopmost",
    "SetWindowIcon(1)",
    "Create(button,1,10,53,70,40,Start)",
    "SetTooltip(1,Start Stop Watch)",
    "Create(button,2,10,53,70,40,Stop)",
    "SetTooltip(2,Final Stop of running Stop Watch)",
    "Create(button,3,100,53,70,40,Lap Time)",
    "SetTooltip(3,add lap time to edit box)",
    "Create(button,31,100,53,70,40,Exit)",
    "SetTooltip(31,Exit this App)",
    "Create(button,4,10,53,70,40,Clear)",
    "SetTooltip(4,Clear time/lap times)",
    "Hide(2)",
    "Hide(3)",
    "Show(31)",
    "Hide(4)",
    "Create(line,10,10,10,160,33,00:00:00)",
    "SetAccessibleName(10,Elapsed time)",
    "Create(rich,11,10,103,160,70,)",
    "SetTooltip(11,Click for copy lap times to clip board)",
    "SetAccessibleName(11,Lap times)",
    "SetFont(10,Arial,24,700,00:00:00.00)",
    "SetBackgroundColour(10,0,0,0)",
    "SetTextColour(10,29,223,4)",
};

// The maker's address is chosen when the program is built.
const std::string kDisplayTooltip = std::string("DAVLO Quintabel 1.0.0 from ") + kMakerUrl;

TEST(BuildMainWindow, BuildsTheReadyLayoutInCreationOrder) {
    FakeToolkit toolkit;
    ASSERT_TRUE(BuildMainWindow(toolkit));
    std::vector<std::string> expected = kBuildAt96Dpi;
    expected.push_back("SetTooltip(10," + kDisplayTooltip + ")");
    EXPECT_EQ(toolkit.calls, expected);
    EXPECT_TRUE(toolkit.events.empty()) << "the build raises no event";
}

// The bindings' tests check their real controls against this table: it must be what the build made.
TEST(BuildMainWindow, TheTableOfControlsIsWhatTheBuildMade) {
    FakeToolkit toolkit;
    ASSERT_TRUE(BuildMainWindow(toolkit));
    std::vector<ControlId> ids;
    for (const ControlRow& row : MainWindowControls()) {
        ids.push_back(row.id);
        const FakeControl& made = toolkit.Get(row.id);
        EXPECT_EQ(made.kind, row.kind) << row.id;
        EXPECT_EQ(made.place, row.place) << row.id;
        EXPECT_EQ(made.text, row.text) << row.id;
        EXPECT_EQ(made.tooltip, row.tooltip ? row.tooltip : DisplayTooltip()) << row.id;
        EXPECT_EQ(made.accessibleName, row.accessibleName ? row.accessibleName : "") << row.id;
        EXPECT_EQ(made.visible, row.shownAtStart) << row.id;
    }
    EXPECT_EQ(ids, (std::vector<ControlId>{1, 2, 3, 31, 4, 10, 11})) << "creation order";
    EXPECT_EQ(DisplayTooltip(), kDisplayTooltip);
}

TEST(BuildMainWindow, FontHeightFollowsTheDisplayDpi) {
    const struct {
        int dpi;
        int pixels;
    } cases[] = {{96, 24}, {120, 30}, {144, 36}, {72, 18}, {100, 25}, {110, 28}, {106, 27}, {0, 24}};
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayFontPixelHeight(c.dpi), c.pixels) << c.dpi << " dpi";
        FakeToolkit toolkit;
        toolkit.dpiY = c.dpi;
        BuildMainWindow(toolkit);
        EXPECT_EQ(toolkit.Get(kTimeDisplay).font.pixelHeight, c.pixels) << c.dpi << " dpi";
        EXPECT_EQ(toolkit.Get(kTimeDisplay).place.height, 33) << "nothing else scales";
    }
}

TEST(BuildMainWindow, WindowThatCannotOpenBuildsNothing) {
    FakeToolkit toolkit;
    toolkit.failWindow = true;
    EXPECT_FALSE(BuildMainWindow(toolkit));
    EXPECT_EQ(toolkit.calls, std::vector<std::string>{"OpenMainWindow(DAVLO StopWatch,180,180)"});
}

TEST(BuildMainWindow, GoesOnWithoutAControlOrTheFont) {
    FakeToolkit toolkit;
    toolkit.failingControls = {kStopButton, kLapList};
    toolkit.failFont = true;
    EXPECT_TRUE(BuildMainWindow(toolkit));
    EXPECT_EQ(toolkit.controls.count(kStopButton), 0u);
    EXPECT_EQ(toolkit.controls.count(kLapList), 0u);
    EXPECT_EQ(toolkit.Get(kTimeDisplay).textColour.green, 223) << "the colours apply without the font";
    EXPECT_EQ(toolkit.Get(kTimeDisplay).tooltip, kDisplayTooltip);
}

}  // namespace
}  // namespace davlo
