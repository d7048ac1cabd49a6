#include <gtest/gtest.h>

#include "platform/FocusPlace.h"

namespace davlo {
namespace {

constexpr Rect kLeft{10, 53, 70, 40};
constexpr Rect kRight{100, 53, 70, 40};

TEST(FocusPlace, TheButtonShownWhereTheFocusedOneWasHiddenTakesTheFocusOnce) {
    FocusPlace rule;
    rule.Hiding(kLeft, true);    // Start, focused, goes.
    rule.Hiding(kRight, false);  // Exit, unfocused, goes too: it vacates nothing.
    EXPECT_FALSE(rule.ShowingTakesFocus(kRight)) << "Lap Time is shown where no focus was";
    EXPECT_TRUE(rule.ShowingTakesFocus(kLeft)) << "Stop is shown where Start had the focus";
    EXPECT_FALSE(rule.ShowingTakesFocus(kLeft)) << "the place was taken; another button there takes nothing";
}

TEST(FocusPlace, NothingIsVacatedUntilAFocusedControlIsHidden) {
    FocusPlace rule;
    EXPECT_FALSE(rule.ShowingTakesFocus(kLeft));
    rule.Hiding(kLeft, false);
    EXPECT_FALSE(rule.ShowingTakesFocus(kLeft));
}

TEST(FocusPlace, OnlyTheSamePlaceCountsAndTheLatestHidingWins) {
    FocusPlace rule;
    rule.Hiding(kLeft, true);
    for (Rect near :
         {Rect{11, 53, 70, 40}, Rect{10, 54, 70, 40}, Rect{10, 53, 71, 40}, Rect{10, 53, 70, 41}}) {
        EXPECT_FALSE(rule.ShowingTakesFocus(near))
            << near.x << "," << near.y << "," << near.width << "," << near.height;
    }
    rule.Hiding(kRight, true);
    EXPECT_FALSE(rule.ShowingTakesFocus(kLeft));
    EXPECT_TRUE(rule.ShowingTakesFocus(kRight));
}

}  // namespace
}  // namespace davlo
