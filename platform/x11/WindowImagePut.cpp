#include "platform/x11/WindowImagePut.h"

#include <cstring>

#include "platform/x11/XcbUtil.h"

namespace davlo {
namespace {

constexpr std::uint8_t kDepth = 24;

bool IsLittleEndian() {
    const std::uint32_t one = 1;
    std::uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

// Whether the server takes depth-24 images as 32-bit words in the client's byte order.
bool TakesWords(const xcb_setup_t* setup) {
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != IsLittleEndian()) return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == kDepth) {
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
        }
    }
    return false;
}

// Whether the visual is true colour with red, green and blue in the words' bytes from high to low.
bool IsPlainTrueColour(const xcb_setup_t* setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& visual = *visuals.data;
                if (visual.visual_id != id) continue;
                return visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.red_mask == 0xff0000u &&
                       visual.green_mask == 0xff00u && visual.blue_mask == 0xffu;
            }
        }
    }
    return false;
}

}  // namespace

WindowImagePut::WindowImagePut(xcb_connection_t* connection, xcb_window_t window)
    : connection_(connection), window_(window) {
    if (!connection_ || !window_ || !TakesWords(xcb_get_setup(connection_))) return;
    const auto geometryCookie = xcb_get_geometry(connection_, window_);
    const auto attributesCookie = xcb_get_window_attributes(connection_, window_);
    const xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
    const xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr));
    if (!geometry || !attributes || geometry->depth != kDepth ||
        !IsPlainTrueColour(xcb_get_setup(connection_), attributes->visual)) {
        return;
    }
    gc_ = xcb_generate_id(connection_);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

WindowImagePut::~WindowImagePut() {
    if (gc_) xcb_free_gc(connection_, gc_);
}

bool WindowImagePut::Put(const std::uint32_t* first, std::size_t stride, int x, int y, int width,
                         int height) {
    if (!gc_ || width <= 0 || height <= 0) return false;
    const auto columns = static_cast<std::size_t>(width);
    const auto lines = static_cast<std::size_t>(height);
    // The request's own six words come on top of the pixels.
    if (columns * lines + 6 > xcb_get_maximum_request_length(connection_)) return false;
    rows_.resize(columns * lines);
    const auto* row = reinterpret_cast<const unsigned char*>(first);
    for (std::size_t line = 0; line < lines; ++line, row += stride) {
        std::memcpy(rows_.data() + line * columns, row, columns * sizeof(std::uint32_t));
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(height), static_cast<std::int16_t>(x),
                  static_cast<std::int16_t>(y), 0, kDepth,
                  static_cast<std::uint32_t>(rows_.size() * sizeof(std::uint32_t)),
                  reinterpret_cast<const std::uint8_t*>(rows_.data()));
    xcb_flush(connection_);
    return true;
}

}  // namespace davlo
