#include "platform/gtk/x11_theme.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace orvalis::platform::gtk {

bool set_x11_theme_variant(GdkWindow* window, const char* variant) {
#ifdef GDK_WINDOWING_X11
    if (window && GDK_IS_X11_WINDOW(window)) {
        // Declared with a mutable text, though GDK only reads it.
        gdk_x11_window_set_theme_variant(window, const_cast<char*>(variant));
        return true;
    }
#else
    (void)window;
    (void)variant;
#endif
    return false;
}

}  // namespace orvalis::platform::gtk
