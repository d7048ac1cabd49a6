#include "platform/FocusPlace.h"

namespace davlo {
namespace {

bool SamePlace(Rect a, Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void FocusPlace::Hiding(Rect place, bool hadFocus) {
    if (!hadFocus) return;
    vacated_ = true;
    place_ = place;
}

bool FocusPlace::ShowingTakesFocus(Rect place) {
    if (!vacated_ || !SamePlace(place, place_)) return false;
    vacated_ = false;
    return true;
}

}  // namespace davlo
