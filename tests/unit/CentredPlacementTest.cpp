#include <gtest/gtest.h>

#include <optional>

#include "platform/CentredPlacement.h"

namespace davlo {
namespace {

constexpr Size kScreen{1280, 800};
constexpr Size kClient{180, 180};
constexpr FrameExtents kNoFrame{};
constexpr FrameExtents kThinTitle{1, 1, 20, 1};
constexpr FrameExtents kTallTitle{0, 0, 41, 0};

using Step = CentredPlacement::Step;

TEST(CentredPlacement, TheOuterRectangleIsCentredAndNeverLeavesTheScreenAtTheTopOrLeft) {
    const struct {
        Size screen;
        FrameExtents frame;
        Point corner;
    } cases[] = {
        {kScreen, kNoFrame, {550, 310}},
        {kScreen, kThinTitle, {550, 319}},      // outer 182 x 201 at (549, 299)
        {kScreen, kTallTitle, {550, 330}},      // outer 180 x 221 at (550, 289)
        {kScreen, {5, 5, 24, 5}, {550, 319}},   // outer 190 x 209 at (545, 295)
        {{1025, 770}, kThinTitle, {422, 304}},  // (1025 - 182) / 2 = 421.5 and (770 - 201) / 2 = 284.5,
                                                // truncated
        {{150, 190}, kThinTitle, {1, 20}},      // outer wider and taller than the screen: edges at 0
        {{180, 180}, kNoFrame, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CentredClientCorner(c.screen, kClient, c.frame), c.corner)
            << c.screen.width << "x" << c.screen.height << " frame top " << c.frame.top;
    }
}

TEST(CentredPlacement, AReportedFrameMovesTheWindowFromWhereverTheManagerPutItOnTheGuess) {
    const struct {
        const char* manager;
        FrameExtents guess;
        FrameExtents reported;
        std::optional<Point> current;
        Step step;
        Point to;
    } cases[] = {
        {"answers before the map", kThinTitle, kThinTitle, std::nullopt, Step::Stay, {550, 319}},
        {"answers late, window not shown yet", kNoFrame, kThinTitle, std::nullopt, Step::Move, {550, 319}},
        {"keeps the client where asked", kNoFrame, kTallTitle, Point{550, 310}, Step::Move, {550, 330}},
        {"keeps the client, guess a little off",
         {1, 1, 20, 4},
         kThinTitle,
         Point{550, 318},
         Step::Move,
         {550, 319}},
        {"takes the asked place for the frame's corner",
         kNoFrame,
         kThinTitle,
         Point{551, 330},
         Step::Move,
         {550, 319}},
        {"keeps the frame's corner while it grows",
         kThinTitle,
         {1, 1, 30, 1},
         Point{550, 329},
         Step::Move,
         {550, 324}},
        {"rounds scaled pixels", kNoFrame, kTallTitle, Point{551, 309}, Step::Move, {550, 330}},
        {"already there", kNoFrame, kTallTitle, Point{550, 330}, Step::Stay, {550, 330}},
        {"still arranging it elsewhere", kNoFrame, kTallTitle, Point{0, 0}, Step::Wait, {0, 0}},
    };
    for (const auto& c : cases) {
        CentredPlacement placement(kScreen, kClient, c.guess);
        const CentredPlacement::Decision decision = placement.OnFrame(c.reported, c.current);
        EXPECT_EQ(decision.step, c.step) << c.manager;
        EXPECT_EQ(decision.to, c.to) << c.manager;
    }
}

TEST(CentredPlacement, TheFirstPlaceIsTheOneForTheGuess) {
    EXPECT_EQ(CentredPlacement(kScreen, kClient, kThinTitle).First(), (Point{550, 319}));
    EXPECT_EQ(CentredPlacement(kScreen, kClient, kNoFrame).First(), (Point{550, 310}));
}

TEST(CentredPlacement, AWindowSeenWhereTheProgramPutItAndThenElsewhereWasMovedByTheUser) {
    CentredPlacement placement(kScreen, kClient, kNoFrame);
    EXPECT_EQ(placement.OnFrame(kTallTitle, Point{0, 0}).step, Step::Wait);
    EXPECT_EQ(placement.OnFrame(kTallTitle, Point{550, 310}).step, Step::Move);
    EXPECT_EQ(placement.OnFrame(kTallTitle, Point{550, 330}).step, Step::Stay);
    const CentredPlacement::Decision dragged = placement.OnFrame(kTallTitle, Point{120, 80});
    EXPECT_EQ(dragged.step, Step::Leave);
    EXPECT_EQ(dragged.to, (Point{120, 80}));
}

TEST(CentredPlacement, OnlyAPlaceSeenOnTheScreenCountsAsSeen) {
    // Before the map the program only assumes where the window is; a manager that then puts it
    // somewhere else of its own is still arranging it, not overruled by a user.
    CentredPlacement placement(kScreen, kClient, kNoFrame);
    EXPECT_EQ(placement.OnFrame(kThinTitle, std::nullopt).step, Step::Move);
    EXPECT_EQ(placement.OnFrame(kThinTitle, Point{10, 10}).step, Step::Wait);
}

TEST(CentredPlacement, AFrameThatChangesAgainMovesTheWindowFromItsNewPlace) {
    CentredPlacement placement(kScreen, kClient, kNoFrame);
    EXPECT_EQ(placement.OnFrame(kThinTitle, Point{550, 310}).to, (Point{550, 319}));
    // The manager re-decorates after the map; the client is where the last move put it.
    const CentredPlacement::Decision again = placement.OnFrame(kTallTitle, Point{550, 319});
    EXPECT_EQ(again.step, Step::Move);
    EXPECT_EQ(again.to, (Point{550, 330}));
}

}  // namespace
}  // namespace davlo
