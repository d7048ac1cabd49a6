#include "platform/EventQueue.h"

#include <algorithm>

namespace davlo {

std::optional<Event> EventQueue::Take() {
    if (events_.empty()) return std::nullopt;
    const Event event = events_.front();
    events_.pop_front();
    return event;
}

void EventQueue::DropControlEvents(ControlId id) {
    std::erase_if(events_, [id](const Event& event) {
        return event.kind == EventKind::ControlEvent && event.id == id;
    });
}

}  // namespace davlo
