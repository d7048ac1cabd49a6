// A shim that the placement tests preload into the program: RandR's list of monitors comes with the
// primary one last. The protocol leaves the order to the server, and the X.Org server happens to send the
// primary first, so that a client taking the first monitor for the primary would go unnoticed there.

#include <dlfcn.h>
#include <xcb/randr.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" xcb_randr_get_monitors_reply_t* xcb_randr_get_monitors_reply(
    xcb_connection_t* connection, xcb_randr_get_monitors_cookie_t cookie, xcb_generic_error_t** error) {
    using Real = xcb_randr_get_monitors_reply_t* (*)(xcb_connection_t*, xcb_randr_get_monitors_cookie_t,
                                                     xcb_generic_error_t**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "xcb_randr_get_monitors_reply"));
    xcb_randr_get_monitors_reply_t* reply = real(connection, cookie, error);
    if (!reply) return reply;
    // Each monitor is its fixed part followed by its outputs; the records are put back in the same space.
    std::vector<std::vector<char>> monitors;
    auto it = xcb_randr_get_monitors_monitors_iterator(reply);
    char* const first = reinterpret_cast<char*>(it.data);
    for (; it.rem; xcb_randr_monitor_info_next(&it)) {
        const char* record = reinterpret_cast<const char*>(it.data);
        const std::size_t size =
            sizeof(xcb_randr_monitor_info_t) + it.data->nOutput * sizeof(xcb_randr_output_t);
        monitors.emplace_back(record, record + size);
    }
    std::stable_partition(monitors.begin(), monitors.end(), [](const std::vector<char>& monitor) {
        return !reinterpret_cast<const xcb_randr_monitor_info_t*>(monitor.data())->primary;
    });
    char* at = first;
    for (const std::vector<char>& monitor : monitors) {
        std::memcpy(at, monitor.data(), monitor.size());
        at += monitor.size();
    }
    return reply;
}
