#include <gtest/gtest.h>

#include <vector>

#include "platform/ScreenCover.h"

namespace davlo {
namespace {

// Two monitors of 1280 x 1024 side by side, and one of them beside a smaller one, bottoms unaligned.
const std::vector<Rect> kSideBySide{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}};
const std::vector<Rect> kUneven{{0, 0, 1280, 1024}, {1280, 0, 1024, 768}};

TEST(ScreenCover, AWindowIsVisibleWhereEveryPixelIsOnSomeScreen) {
    const struct {
        const char* what;
        Rect window;
        std::vector<Rect> screens;
        bool visible;
    } cases[] = {
        {"inside one monitor", {100, 100, 186, 205}, kSideBySide, true},
        {"across the line between two", {1200, 300, 186, 205}, kSideBySide, true},
        {"touching the far edge", {2374, 819, 186, 205}, kSideBySide, true},
        {"one pixel past the far edge", {2375, 300, 186, 205}, kSideBySide, false},
        {"one pixel above the top", {1200, -1, 186, 205}, kSideBySide, false},
        {"left of the first", {-1, 0, 186, 205}, kSideBySide, false},
        {"across, above the smaller one's bottom", {1200, 500, 186, 205}, kUneven, true},
        {"across, below the smaller one's bottom", {1200, 600, 186, 205}, kUneven, false},
        {"over the gap between two", {1200, 0, 186, 205}, {{0, 0, 1280, 1024}, {1290, 0, 1280, 1024}}, false},
        {"on mirrored monitors", {50, 50, 186, 205}, {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, true},
        {"no screen at all", {0, 0, 186, 205}, {}, false},
        {"larger than the only screen", {0, 0, 186, 205}, {{0, 0, 160, 150}}, false},
        {"four monitors meeting at one point",
         {1200, 900, 186, 205},
         {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}, {0, 1024, 1280, 1024}, {1280, 1024, 1280, 1024}},
         true},
        {"three of those four",
         {1200, 900, 186, 205},
         {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}, {0, 1024, 1280, 1024}},
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhollyOnScreens(c.window, c.screens), c.visible) << c.what;
    }
}

}  // namespace
}  // namespace davlo
