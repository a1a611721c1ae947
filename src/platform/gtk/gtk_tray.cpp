/*
 * Builds a notification-area icon from a TraySpec. create fills a heap Impl with a ref-sunk
 * GtkMenu of labelled items and separators and a GtkStatusIcon made from the spec's PNG, then
 * connects the icon's signals with the Impl pointer as their data. Pointer presses, double clicks
 * and releases go to spec.on_icon, and an activated menu item passes its id to spec.on_menu
 * through a heap ItemChoice. The items map lets the setters find item widgets by id after
 * creation. Impl's destructor disconnects the icon's handlers before releasing it.
 */
#include "platform/gtk/gtk_tray.h"

#include <gtk/gtk.h>

#include <map>

// GtkStatusIcon is deprecated since GTK 3.14, yet it is the one tray icon of GTK 3 with
// a tooltip and a left click (AppIndicator has neither). Remove this together with
// GtkStatusIcon when the backend moves to GTK 4.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace orvalis::platform::gtk {

struct GtkTray::Impl {
    TraySpec spec;
    GtkStatusIcon* icon = nullptr;
    GtkWidget* menu = nullptr;
    // std::less<> lets find take a string_view without building a std::string; separators are
    // never put here.
    std::map<std::string, GtkWidget*, std::less<>> items;

    ~Impl() {
        if (icon) {
            // Every icon handler gets this Impl as data, so disconnecting first keeps a signal
            // from reaching a destroyed Impl should the icon outlive the unref.
            g_signal_handlers_disconnect_by_data(icon, this);
            g_object_unref(icon);
        }
        if (menu) {
            // The menu was ref-sunk in create and has no parent, so destroying it alone would
            // leave our own reference; the unref drops it.
            gtk_widget_destroy(menu);
            g_object_unref(menu);
        }
    }

    // Answers nullptr both for unknown ids and for separators, which have no entry.
    GtkWidget* item(std::string_view item_id) const {
        auto it = items.find(item_id);
        return it == items.end() ? nullptr : it->second;
    }
};

namespace {

// Any button outside the three GDK names, such as a side button, becomes TrayButton::other.
TrayButton button_of(guint button) {
    switch (button) {
    case GDK_BUTTON_PRIMARY:
        return TrayButton::left;
    case GDK_BUTTON_SECONDARY:
        return TrayButton::right;
    case GDK_BUTTON_MIDDLE:
        return TrayButton::middle;
    default:
        return TrayButton::other;
    }
}

void report(GtkTray::Impl* impl, TrayPointer kind, guint button) {
    // An empty on_icon drops the event.
    if (impl->spec.on_icon) impl->spec.on_icon(TrayIconEvent{kind, button_of(button)});
}

gboolean on_icon_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* impl = static_cast<GtkTray::Impl*>(data);
    // On a double click GTK sends two GDK_BUTTON_PRESS events before GDK_2BUTTON_PRESS, so on_icon
    // sees press, release, press, double_click, release; triple-click events are ignored.
    if (event->type == GDK_BUTTON_PRESS) {
        report(impl, TrayPointer::press, event->button);
    } else if (event->type == GDK_2BUTTON_PRESS) {
        report(impl, TrayPointer::double_click, event->button);
    }
    // Not handled: the right button's press goes on to "popup-menu".
    return FALSE;
}

// Returning FALSE lets GTK's own handlers still run after the report.
gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    report(static_cast<GtkTray::Impl*>(data), TrayPointer::release, event->button);
    return FALSE;
}

void on_popup_menu(GtkStatusIcon* icon, guint button, guint activate_time, gpointer data) {
    auto* impl = static_cast<GtkTray::Impl*>(data);
    // gtk_status_icon_position_menu takes the icon as its data to place the menu beside it; the
    // signal's button and time tie the popup to that click.
    gtk_menu_popup(GTK_MENU(impl->menu), nullptr, nullptr, gtk_status_icon_position_menu, icon, button,
                   activate_time);
}

// One per item, holding its own copy of the id, so the callback does not depend on where the
// spec's entries live.
struct ItemChoice {
    GtkTray::Impl* impl;
    std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
    auto* choice = static_cast<ItemChoice*>(data);
    if (choice->impl->spec.on_menu) choice->impl->spec.on_menu(choice->id);
}

// Returns a new reference the caller must unref, or nullptr for empty or undecodable data.
GdkPixbuf* pixbuf_from_png(std::span<const unsigned char> png) {
    if (png.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it hands out, so it is referenced before the loader is
        // released.
        if (pixbuf) g_object_ref(pixbuf);
    } else {
        // The loader is closed on the failure path too, before its release; the error is ignored.
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return pixbuf;
}

}  // namespace

GtkTray::GtkTray(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

GtkTray::~GtkTray() = default;

Result<std::unique_ptr<GtkTray>> GtkTray::create(TraySpec spec) {
    // Heap-allocated so the raw pointer given to every signal stays valid after the unique_ptr
    // moves into the GtkTray.
    auto impl = std::make_unique<Impl>();
    impl->spec = std::move(spec);
    Impl* raw = impl.get();

    raw->menu = gtk_menu_new();
    // On any early failure, the Impl's destructor releases whatever was built so far.
    if (!raw->menu) return fail("the notification-area menu could not be created");
    g_object_ref_sink(raw->menu);
    for (const TrayMenuEntry& entry : raw->spec.menu) {
        // An empty id makes a separator; its text and enabled flag are not used.
        GtkWidget* item =
            entry.id.empty() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(entry.text.c_str());
        if (!item) return fail("the notification-area menu item could not be created: " + entry.id);
        gtk_menu_shell_append(GTK_MENU_SHELL(raw->menu), item);
        if (entry.id.empty()) continue;
        gtk_widget_set_sensitive(item, entry.enabled);
        // The destroy notify deletes the ItemChoice when the handler is disconnected or the item
        // is finalized.
        g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate), new ItemChoice{raw, entry.id},
                              [](gpointer data, GClosure*) { delete static_cast<ItemChoice*>(data); },
                              GConnectFlags{});
        // With a duplicate id only the first item is kept here, though every item with that id
        // still reports it.
        raw->items.emplace(entry.id, item);
    }
    // The items are made visible once here, so each later popup shows them.
    gtk_widget_show_all(raw->menu);

    GdkPixbuf* image = pixbuf_from_png(raw->spec.image_png);
    // A missing or undecodable PNG still gives an icon, only without an image.
    raw->icon = image ? gtk_status_icon_new_from_pixbuf(image) : gtk_status_icon_new();
    if (image) g_object_unref(image);
    if (!raw->icon) return fail("the notification-area icon could not be created");
    gtk_status_icon_set_tooltip_text(raw->icon, raw->spec.tooltip.c_str());
    g_signal_connect(raw->icon, "button-press-event", G_CALLBACK(on_icon_button_press), raw);
    g_signal_connect(raw->icon, "button-release-event", G_CALLBACK(on_button_release), raw);
    g_signal_connect(raw->icon, "popup-menu", G_CALLBACK(on_popup_menu), raw);
    gtk_status_icon_set_visible(raw->icon, TRUE);
    return std::unique_ptr<GtkTray>(new GtkTray(std::move(impl)));
}

const std::string& GtkTray::id() const { return m_impl->spec.id; }

Status GtkTray::set_tooltip(std::string_view text) {
    // The temporary std::string supplies the NUL terminator and lives until the call returns.
    gtk_status_icon_set_tooltip_text(m_impl->icon, std::string(text).c_str());
    return {};
}

Status GtkTray::set_item_text(std::string_view item_id, std::string_view text) {
    GtkWidget* item = m_impl->item(item_id);
    if (!item) return fail("menu item not found: " + std::string(item_id));
    gtk_menu_item_set_label(GTK_MENU_ITEM(item), std::string(text).c_str());
    return {};
}

Status GtkTray::set_item_enabled(std::string_view item_id, bool enabled) {
    GtkWidget* item = m_impl->item(item_id);
    if (!item) return fail("menu item not found: " + std::string(item_id));
    gtk_widget_set_sensitive(item, enabled);
    return {};
}

}  // namespace orvalis::platform::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
