#pragma once

// What the tests' clipboard tools share: the program's own xcb helpers, and the invisible window through
// which a selection is asked for or owned, which hears of changes to its own properties.

#include <xcb/xcb.h>

#include "platform/x11/XcbUtil.h"

using davlo::xcb::InternAtom;

inline xcb_window_t CreateSelectionWindow(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    return window;
}
