#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>

#include "core/result.h"
#include "platform/desktop.h"

namespace orvalis::platform::gtk {

// System-wide shortcuts as X11 key grabs (keybinder). Main thread only.
class GtkHotkeys {
public:
    using Handler = std::function<void(const Shortcut&, ShortcutState)>;

    explicit GtkHotkeys(Handler handler) : m_handler(std::move(handler)) {}
    ~GtkHotkeys();
    GtkHotkeys(const GtkHotkeys&) = delete;
    GtkHotkeys& operator=(const GtkHotkeys&) = delete;

    // Fails when the display has no key grabs or another client holds the combination.
    Status bind(const Shortcut& shortcut);
    void unbind(const Shortcut& shortcut);
    bool is_bound(const Shortcut& shortcut) const { return m_bound.count(shortcut.id) != 0; }

private:
    struct Binding;
    static void on_key(const char* keystring, void* data);

    Handler m_handler;
    std::map<std::uint32_t, Binding*> m_bound;
};

// Whether the window holds the display's keyboard focus. On X11 this asks the server:
// while a key grab is active GTK reports every window as unfocused.
bool window_has_input_focus(GtkWindow* window);

}  // namespace orvalis::platform::gtk
