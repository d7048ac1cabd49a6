/*
 * Asks for the extension, its version and the monitor list in turn, and gives none at the first
 * that fails, so the server never gets a request it may not know.
 */
#include "platform/x11/RandrPrimaryMonitor.h"

#include <xcb/randr.h>

#include "platform/x11/XcbUtil.h"

namespace davlo {

std::optional<Area> PrimaryMonitor(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present) return {};
    xcb::Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    // GetMonitors came with RandR 1.5: an answer of 1.4 ends here, 1.6 or 2.0 passes.
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
        return {};
    // The final 1 asks for active monitors only.
    xcb::Reply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!monitors) return {};
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        // A primary monitor without an area counts as none.
        if (it.data->primary && it.data->width > 0 && it.data->height > 0) {
            return Area{{it.data->x, it.data->y}, {it.data->width, it.data->height}};
        }
    }
    return {};
}

}  // namespace davlo
