#include "platform/x11/WindowImagePut.h"

#include <xcb/xcbext.h>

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
    const auto lines = static_cast<std::size_t>(height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    xcb_put_image_request_t request{};
    // The request's own words come on top of the pixels.
    if ((rowBytes * lines + sizeof(request)) / 4 > xcb_get_maximum_request_length(connection_)) return false;
    request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    request.drawable = window_;
    request.gc = gc_;
    request.width = static_cast<std::uint16_t>(width);
    request.height = static_cast<std::uint16_t>(height);
    request.dst_x = static_cast<std::int16_t>(x);
    request.dst_y = static_cast<std::int16_t>(y);
    request.depth = kDepth;

    // The rows go from where they lie, one part each, or one part for rows without a gap between them:
    // xcb copies a small request into its own buffer and hands a larger one's parts to the kernel.
    parts_.assign(2, iovec{});
    parts_.push_back({&request, sizeof(request)});
    auto* row = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(first));
    if (stride == rowBytes) {
        parts_.push_back({row, rowBytes * lines});
    } else {
        for (std::size_t line = 0; line < lines; ++line, row += stride) parts_.push_back({row, rowBytes});
    }
    xcb_protocol_request_t kind{};
    kind.count = parts_.size() - 2;
    kind.opcode = XCB_PUT_IMAGE;
    kind.isvoid = 1;
    xcb_send_request(connection_, 0, parts_.data() + 2, &kind);
    xcb_flush(connection_);
    return true;
}

}  // namespace davlo
