#include "platform/gtk/gtk_hotkeys.h"

#include <keybinder.h>

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
// Xlib's macro would hide the host's own Status type.
#undef Status
#endif

namespace orvalis::platform::gtk {

struct GtkHotkeys::Binding {
    GtkHotkeys* owner;
    Shortcut shortcut;
};

GtkHotkeys::~GtkHotkeys() {
    for (auto& [id, binding] : m_bound) {
        keybinder_unbind_all(binding->shortcut.accelerator.c_str());
        delete binding;
    }
}

void GtkHotkeys::on_key(const char*, void* data) {
    auto* binding = static_cast<Binding*>(data);
    // Key grabs report presses only.
    if (binding->owner->m_handler) binding->owner->m_handler(binding->shortcut, ShortcutState::pressed);
}

Status GtkHotkeys::bind(const Shortcut& shortcut) {
    if (is_bound(shortcut)) return {};
    static const bool initialised = [] {
        keybinder_init();
        return true;
    }();
    (void)initialised;
    if (!keybinder_supported()) return fail("global shortcuts need an X11 display");
    auto* binding = new Binding{this, shortcut};
    // keybinder answers false when the grab fails, which is how a combination that
    // another client holds shows.
    if (!keybinder_bind(shortcut.accelerator.c_str(), &GtkHotkeys::on_key, binding)) {
        delete binding;
        return fail(shortcut.accelerator + " is held by another program");
    }
    m_bound.emplace(shortcut.id, binding);
    return {};
}

void GtkHotkeys::unbind(const Shortcut& shortcut) {
    auto it = m_bound.find(shortcut.id);
    if (it == m_bound.end()) return;
    keybinder_unbind_all(it->second->shortcut.accelerator.c_str());
    delete it->second;
    m_bound.erase(it);
}

bool window_has_input_focus(GtkWindow* window) {
    GtkWidget* widget = GTK_WIDGET(window);
    if (!gtk_widget_get_visible(widget)) return false;
#ifdef GDK_WINDOWING_X11
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) {
        Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
        const ::Window own = GDK_WINDOW_XID(gdk_window);
        GdkDisplay* gdk_display = gdk_window_get_display(gdk_window);
        // The focus window may go away while we look at it.
        gdk_x11_display_error_trap_push(gdk_display);
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        bool found = false;
        // The focus may sit on a child of the toplevel, such as GDK's own focus window.
        while (focus != None && focus != PointerRoot) {
            if (focus == own) {
                found = true;
                break;
            }
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, focus, &root, &parent, &children, &count)) break;
            if (children) XFree(children);
            if (parent == root) break;
            focus = parent;
        }
        gdk_x11_display_error_trap_pop_ignored(gdk_display);
        return found;
    }
#endif
    return gtk_window_is_active(window);
}

}  // namespace orvalis::platform::gtk
