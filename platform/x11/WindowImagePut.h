#pragma once

// Pixels that a program already holds, put straight into its window: one PutImage request on a graphics
// context of its own, no clip to set and reset, no copy kept on the server, and none in the program: the
// request takes its rows from where they lie. Only where the window's pixels are the common 32-bit
// 0x00RRGGBB words in this machine's byte order (depth 24, a true-colour visual); elsewhere Put sends
// nothing and the caller has its pixels drawn another way.

#include <sys/uio.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace davlo {

class WindowImagePut {
  public:
    // Asks the server once about the window (two round trips); the connection must outlive this.
    WindowImagePut(xcb_connection_t* connection, xcb_window_t window);
    ~WindowImagePut();
    WindowImagePut(const WindowImagePut&) = delete;
    WindowImagePut& operator=(const WindowImagePut&) = delete;

    xcb_window_t Window() const { return window_; }

    // The rectangle at (x, y) of the window, width by height pixels, from first (its top-left pixel),
    // each row stride bytes after the one above. Sent at once. False, with nothing sent, where it cannot
    // be put (not usable, or larger than one request may be).
    bool Put(const std::uint32_t* first, std::size_t stride, int x, int y, int width, int height);

  private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_gcontext_t gc_ = 0;
    // The request's parts: two that xcb keeps for itself, the request, and its rows (whole words: no
    // padding).
    std::vector<iovec> parts_;
};

}  // namespace davlo
