#include "platform/ScreenCover.h"

#include <algorithm>
#include <vector>

namespace davlo {
namespace {

bool Holds(const Rect& screen, int x, int y) {
    return x >= screen.x && x < screen.x + screen.width && y >= screen.y && y < screen.y + screen.height;
}

// The window's edges and every screen edge that falls inside it, in order: between two of them each
// screen either covers the whole strip or none of it.
std::vector<int> Cuts(int from, int to, std::span<const Rect> screens, bool horizontal) {
    std::vector<int> cuts{from, to};
    for (const Rect& screen : screens) {
        const int start = horizontal ? screen.x : screen.y;
        const int end = start + (horizontal ? screen.width : screen.height);
        for (const int edge : {start, end}) {
            if (edge > from && edge < to) cuts.push_back(edge);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

}  // namespace

bool WhollyOnScreens(const Rect& window, std::span<const Rect> screens) {
    if (window.width <= 0 || window.height <= 0) return true;
    const std::vector<int> xs = Cuts(window.x, window.x + window.width, screens, true);
    const std::vector<int> ys = Cuts(window.y, window.y + window.height, screens, false);
    // One pixel stands for each cell of the grid: its first one.
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const bool covered = std::any_of(screens.begin(), screens.end(),
                                             [&](const Rect& screen) { return Holds(screen, xs[i], ys[j]); });
            if (!covered) return false;
        }
    }
    return true;
}

}  // namespace davlo
