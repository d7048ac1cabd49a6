// xgrab WINDOW X Y WIDTH HEIGHT: prints a hash of the pixels of that rectangle of a window, so that a test
// can tell whether what the window shows there has changed. Prints nothing and fails when it cannot.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
    xcb_get_image_cookie_t cookie =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(std::atoi(argv[2])),
                      static_cast<int16_t>(std::atoi(argv[3])), static_cast<uint16_t>(std::atoi(argv[4])),
                      static_cast<uint16_t>(std::atoi(argv[5])), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
    if (!reply) return 1;
    const uint8_t* data = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    std::printf("%016llx\n", static_cast<unsigned long long>(hash));
    std::free(reply);
    xcb_disconnect(c);
    return 0;
}
