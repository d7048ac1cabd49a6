#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/EventQueue.h"

namespace davlo {
namespace {

std::vector<Event> TakeAll(EventQueue& queue) {
    std::vector<Event> taken;
    while (const std::optional<Event> event = queue.Take()) taken.push_back(*event);
    return taken;
}

TEST(EventQueue, EventsLeaveOneAtATimeOldestFirst) {
    EventQueue queue;
    EXPECT_FALSE(queue.Take().has_value());
    queue.Push({EventKind::ControlEvent, 1});
    queue.Push({EventKind::CloseRequest, 0});
    queue.Push({EventKind::ControlEvent, 2});
    EXPECT_EQ(queue.Size(), 3u);
    const std::vector<Event> taken = TakeAll(queue);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].id, 1);
    EXPECT_EQ(taken[1].kind, EventKind::CloseRequest);
    EXPECT_EQ(taken[2].id, 2);
    EXPECT_TRUE(queue.Empty());
}

TEST(EventQueue, DroppingOneControlsEventsKeepsTheRestInOrder) {
    EventQueue queue;
    queue.Push({EventKind::ControlEvent, 1});
    queue.Push({EventKind::ControlEvent, 2});
    queue.Push({EventKind::CloseRequest, 0});  // No control's: a close request carries id 0.
    queue.Push({EventKind::ControlEvent, 1});
    queue.Push({EventKind::ControlEvent, 3});
    queue.DropControlEvents(1);
    queue.DropControlEvents(0);
    const std::vector<Event> taken = TakeAll(queue);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].id, 2);
    EXPECT_EQ(taken[1].kind, EventKind::CloseRequest);
    EXPECT_EQ(taken[2].id, 3);
}

TEST(EventQueue, ClearDropsEverything) {
    EventQueue queue;
    queue.Push({EventKind::ControlEvent, 1});
    queue.Push({EventKind::CloseRequest, 0});
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Take().has_value());
}

}  // namespace
}  // namespace davlo
