#include "platform/CentredPlacement.h"

#include <algorithm>
#include <cstdlib>

namespace davlo {
namespace {

// Scaled pixels round a logical position to the nearest device pixel; a user's drag is never this small.
constexpr int kSlackPx = 2;

}  // namespace

bool Near(Point a, Point b) { return std::abs(a.x - b.x) <= kSlackPx && std::abs(a.y - b.y) <= kSlackPx; }

Point CentredClientCorner(Size screen, Size client, const FrameExtents& frame) {
    const int outerWidth = client.width + frame.left + frame.right;
    const int outerHeight = client.height + frame.top + frame.bottom;
    const int left = (screen.width - std::min(outerWidth, screen.width)) / 2;
    const int top = (screen.height - std::min(outerHeight, screen.height)) / 2;
    return {left + frame.left, top + frame.top};
}

CentredPlacement::CentredPlacement(Size screen, Size client, const FrameExtents& guess)
    : screen_(screen), client_(client) {
    asked_.push_back({CentredClientCorner(screen, client, guess), guess});
}

bool CentredPlacement::IsOurs(const FrameExtents& frame, Point current) const {
    for (const Asked& asked : asked_) {
        const Point keptCorner{asked.corner.x - asked.frame.left + frame.left,
                               asked.corner.y - asked.frame.top + frame.top};
        const Point cornerTaken{asked.corner.x + frame.left, asked.corner.y + frame.top};
        if (Near(current, asked.corner) || Near(current, keptCorner) || Near(current, cornerTaken))
            return true;
    }
    return false;
}

CentredPlacement::Decision CentredPlacement::OnFrame(const FrameExtents& frame,
                                                     std::optional<Point> current) {
    const Point target = CentredClientCorner(screen_, client_, frame);
    const Point at = current.value_or(asked_.back().corner);
    if (at == target) {
        seenOurs_ = seenOurs_ || current.has_value();
        return {Step::Stay, target};
    }
    if (IsOurs(frame, at)) {
        seenOurs_ = seenOurs_ || current.has_value();
        if (!(asked_.back().corner == target)) asked_.push_back({target, frame});
        return {Step::Move, target};
    }
    return {seenOurs_ ? Step::Leave : Step::Wait, at};
}

}  // namespace davlo
