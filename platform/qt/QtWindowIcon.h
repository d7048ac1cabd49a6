#pragma once

// The window's icon, from the program's own resources.

class QWidget;

namespace davlo {

// Gives the window the images of that icon number; false where there are none, and the window keeps
// what it has. On X11 the images go straight into the window's _NET_WM_ICON and are let go: a QIcon
// would keep every size decoded for the life of the window (a quarter of a megabyte for the 256-pixel
// one), although only the window manager and the task bar ever read them, from the server. On other Qt
// platforms the window takes a QIcon.
bool SetWindowIconFromResources(QWidget& window, int number);

}  // namespace davlo
