#pragma once

#include <gtk/gtk.h>

namespace orvalis::platform::gtk {

// Sets the frame's theme variant ("dark" or "light") that an X11 window manager reads;
// false when the window is not an X11 window. Kept apart from the rest of the backend
// because Xlib's macros (Status, None, Bool) clash with the host's own names.
bool set_x11_theme_variant(GdkWindow* window, const char* variant);

}  // namespace orvalis::platform::gtk
