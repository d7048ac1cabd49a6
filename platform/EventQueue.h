#pragma once

// The program's own queue of events, which every binding keeps between the window system and the event
// wait: events leave it one at a time, oldest first, in the order they came. It does not wait or lock;
// the user-interface thread alone uses it.

#include <cstddef>
#include <deque>
#include <optional>

#include "platform/Toolkit.h"

namespace davlo {

class EventQueue {
  public:
    void Push(Event event) { events_.push_back(event); }
    // The oldest event, taken out; none when the queue is empty.
    std::optional<Event> Take();
    // Drops the control events of one control still waiting, in place: a hidden button's clicks.
    void DropControlEvents(ControlId id);
    void Clear() { events_.clear(); }
    bool Empty() const { return events_.empty(); }
    std::size_t Size() const { return events_.size(); }

  private:
    std::deque<Event> events_;
};

}  // namespace davlo
