#pragma once

// Where a top-level window goes so that it sits centred on the screen together with the frame its window
// manager draws, and, when the manager tells the real frame only after the window was placed on a guess,
// whether the window is still where the program put it or the user has moved it since. Plain arithmetic
// in the window system's pixels; the binding reads the frames and moves the window.

#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace davlo {

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// The corner of the client area that centres the outer rectangle (client plus frame) on the screen:
// left = (screen width - min(outer width, screen width)) / 2, the same for the top, so an outer rectangle
// larger than the screen puts that edge at 0, never below.
Point CentredClientCorner(Size screen, Size client, const FrameExtents& frame);

// Whether two places of a window are one: a couple of pixels off (rounding of scaled pixels) still count,
// a user's drag never does.
bool Near(Point a, Point b);

// One window from its first placement, made on a guess of the frame, until its window manager has told
// the real frame. The manager may report the frame more than once (late, or changed when it maps the
// window); each report is judged against every place the program has asked for.
class CentredPlacement {
  public:
    enum class Step {
        Stay,   // The window is where the formula puts it for this frame.
        Move,   // The window is still where the program put it: move it to `to`.
        Wait,   // The window is not where the program put it, but has not been seen there yet either: the
                // manager is still arranging it.
        Leave,  // The window has been where the program put it and is somewhere else now: the user has
                // moved it, so it stays there.
    };
    struct Decision {
        Step step;
        Point to;
    };

    CentredPlacement(Size screen, Size client, const FrameExtents& guess);

    // Where the client area goes before the window is shown.
    Point First() const { return asked_.front().corner; }

    // The manager reports frame while the client area's corner is at current, or, while the window is
    // not on the screen yet, is wherever the program last asked for it (nullopt). A window counts as the
    // program's where the program asked for it, or where a manager puts it that keeps the frame's outer
    // corner while the frame grows or shrinks, or that takes the asked place for the frame's corner; a
    // couple of pixels off (rounding of scaled pixels) still count. After Move the new place counts too.
    Decision OnFrame(const FrameExtents& frame, std::optional<Point> current);

  private:
    struct Asked {
        Point corner;
        FrameExtents frame;
    };
    bool IsOurs(const FrameExtents& frame, Point current) const;

    Size screen_;
    Size client_;
    std::vector<Asked> asked_;
    bool seenOurs_ = false;
};

}  // namespace davlo
