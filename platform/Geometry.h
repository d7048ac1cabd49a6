#pragma once

// Points, sizes and rectangles in whole pixels, for the seam and the plain rules of the bindings. They
// say nothing of which pixels (the client area's or the screen's): each use says that.

namespace davlo {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace davlo
