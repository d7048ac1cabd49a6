// xgrab WINDOW X Y WIDTH HEIGHT: prints a hash of the pixels of that rectangle of a window, so that a test
// can tell whether what the window shows there has changed.
// xgrab --count SECONDS WINDOW X Y WIDTH HEIGHT: samples the rectangle as fast as the server answers for
// that long and prints how many times it changed, and the number of samples.
// xgrab --mask X Y WIDTH HEIGHT [--mask ...] WINDOW X Y WIDTH HEIGHT: the hash, with the pixels of each
// masked rectangle (in the grabbed rectangle's own coordinates) left out, so that a test can compare a
// whole window whose display is counting.
// xgrab --ppm WINDOW X Y WIDTH HEIGHT: writes the rectangle's pixels as a binary PPM image instead, for
// tests that look at where the ink of a caption is (and for screenshots).
// Prints nothing and fails when it cannot read the window.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Area {
    xcb_window_t window;
    int16_t x, y;
    uint16_t width, height;
};

struct Mask {
    int x, y, width, height;
};

std::optional<uint64_t> Hash(xcb_connection_t* c, const Area& a, const std::vector<Mask>& masks = {}) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, a.window, a.x, a.y, a.width, a.height, ~0u), nullptr);
    if (!reply) return std::nullopt;
    uint8_t* data = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    const int stride = a.height ? length / a.height : 0;
    const int pixelBytes = a.width ? stride / a.width : 0;
    for (const Mask& m : masks) {
        for (int y = std::max(0, m.y); y < std::min<int>(a.height, m.y + m.height); ++y) {
            for (int x = std::max(0, m.x); x < std::min<int>(a.width, m.x + m.width); ++x) {
                std::memset(data + y * stride + x * pixelBytes, 0, static_cast<std::size_t>(pixelBytes));
            }
        }
    }
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    std::free(reply);
    return hash;
}

// The rectangle as a binary PPM on the standard output: true colour at 32 bits a pixel, red in the third
// byte of each, as every 24-bit X server here has it.
bool WritePpm(xcb_connection_t* c, const Area& a) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, a.window, a.x, a.y, a.width, a.height, ~0u), nullptr);
    if (!reply) return false;
    const uint8_t* data = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    const bool ok = reply->depth >= 24 && length >= a.width * a.height * 4;
    if (ok) {
        std::printf("P6\n%d %d\n255\n", a.width, a.height);
        std::vector<uint8_t> row(static_cast<std::size_t>(a.width) * 3);
        for (int y = 0; y < a.height; ++y) {
            const uint8_t* in = data + static_cast<std::size_t>(y) * a.width * 4;
            for (std::size_t x = 0; x < a.width; ++x) {
                row[x * 3] = in[x * 4 + 2];
                row[x * 3 + 1] = in[x * 4 + 1];
                row[x * 3 + 2] = in[x * 4];
            }
            std::fwrite(row.data(), 1, row.size(), stdout);
        }
    }
    std::free(reply);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    double countSeconds = 0;
    bool ppm = false;
    int first = 1;
    std::vector<Mask> masks;
    if (argc > 1 && std::strcmp(argv[1], "--ppm") == 0) {
        ppm = true;
        first = 2;
    } else if (argc > 2 && std::strcmp(argv[1], "--count") == 0) {
        countSeconds = std::atof(argv[2]);
        first = 3;
    }
    while (argc - first > 5 && std::strcmp(argv[first], "--mask") == 0) {
        masks.push_back({std::atoi(argv[first + 1]), std::atoi(argv[first + 2]), std::atoi(argv[first + 3]),
                         std::atoi(argv[first + 4])});
        first += 5;
    }
    if (argc - first != 5) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const Area area{
        static_cast<xcb_window_t>(std::stoul(argv[first], nullptr, 0)),
        static_cast<int16_t>(std::atoi(argv[first + 1])), static_cast<int16_t>(std::atoi(argv[first + 2])),
        static_cast<uint16_t>(std::atoi(argv[first + 3])), static_cast<uint16_t>(std::atoi(argv[first + 4]))};
    if (ppm) {
        const bool written = WritePpm(c, area);
        xcb_disconnect(c);
        return written ? 0 : 1;
    }
    std::optional<uint64_t> hash = Hash(c, area, masks);
    if (!hash) return 1;
    if (countSeconds <= 0) {
        std::printf("%016llx\n", static_cast<unsigned long long>(*hash));
    } else {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(countSeconds);
        long changes = 0, samples = 0;
        while (std::chrono::steady_clock::now() < end) {
            const std::optional<uint64_t> next = Hash(c, area);
            if (!next) return 1;
            ++samples;
            if (*next != *hash) ++changes;
            hash = next;
        }
        std::printf("%ld %ld\n", changes, samples);
    }
    xcb_disconnect(c);
    return 0;
}
