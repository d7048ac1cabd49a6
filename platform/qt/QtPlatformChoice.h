#pragma once

// Which of Qt's platforms the program runs on, chosen before Qt starts, so that Qt never has to fail
// (it prints and aborts when its platform cannot start). It does not start anything itself.

namespace davlo {

// "xcb" whenever the X server that DISPLAY names accepts a connection, whatever QT_QPA_PLATFORM says:
// keeping the window on top and centring it need X11, XWayland included. Otherwise "wayland" when
// WAYLAND_DISPLAY names a compositor that accepts a connection and Qt's Wayland plugin is installed.
// Otherwise null: there is no display to open a window on.
const char* ChooseQtPlatform();

}  // namespace davlo
