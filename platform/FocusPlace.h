#pragma once

// The window's rule for buttons that take turns in one place: when the focused button is hidden, the
// button next shown in that same place takes the focus, so that Space goes on acting on the place the
// user chose (Start, then Stop, then Clear) instead of wandering off. Bindings tell it what they hide and
// show and set the focus where it says; it knows nothing of any window system.

#include "platform/Toolkit.h"

namespace davlo {

class FocusPlace {
  public:
    // A control is being hidden; hadFocus says whether it holds the focus.
    void Hiding(Rect place, bool hadFocus);
    // A hidden control is being shown. True when it takes the focus: it is shown where the focused
    // control was just hidden. The place is then taken and later controls shown there take nothing.
    bool ShowingTakesFocus(Rect place);

  private:
    bool vacated_ = false;
    Rect place_;
};

}  // namespace davlo
