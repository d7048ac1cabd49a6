#pragma once

// Centring the main window together with the frame its window manager draws. The window is placed before
// it is shown on the best frame known by then: the manager's answer to a request for the frame when that
// comes at once, else the frame of the window that is active, else none. The manager is never waited for
// long. A watch then stays with the window until it is placed and moves it to the exact place when the
// manager reports the real frame (on the window itself, or through the geometry of the frame window it
// put the window into), unless the user has moved it meanwhile.

#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

#include "platform/CentredPlacement.h"
#include "platform/Geometry.h"

namespace davlo {

// window: a top-level widget whose native window exists and is not shown yet; clientSize in Qt's
// pixels. Without X11 the window is centred as if it had no frame, and nothing watches it.
void PlaceCentredWithFrame(QWidget& window, QSize clientSize);

// Centres the shown window again by the rule of the start, in device pixels with the frame its manager
// reports, on the primary area as it is now. Without X11 the frame is the one Qt knows.
void CentreShownWindowAgain(QWidget& window);

// Where the shown window's client area is and how large, in device pixels, with what the rule of the
// start needs to say where it belongs: the primary area and the frame the manager reports. Only on X11.
struct ShownPlace {
    Point corner;
    Size client;
    Point areaOrigin;
    Size areaSize;
    FrameExtents frame;

    // Where the rule of the start puts a client area of that size.
    Point Centred(Size clientSize) const;
};
std::optional<ShownPlace> ShownWindowPlace(QWidget& window);

// Moves the shown window's client area to corner, in device pixels. Only on X11.
void MoveShownWindow(QWidget& window, Point corner);

// The area a window is centred on, in Qt's pixels: the RandR monitor the desktop has made primary where
// one is named, else Qt's primary screen. Empty when there is no screen.
QRect PrimaryArea();

}  // namespace davlo
