#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/desktop.h"

namespace orvalis::platform::gtk {

// The notification-area icon as a GtkStatusIcon with its right-click menu. Main thread
// only. Acts on the button's release: GtkStatusIcon's "activate" fires on the press.
class GtkTray {
public:
    static Result<std::unique_ptr<GtkTray>> create(TraySpec spec);
    ~GtkTray();
    GtkTray(const GtkTray&) = delete;
    GtkTray& operator=(const GtkTray&) = delete;

    const std::string& id() const;
    Status set_tooltip(std::string_view text);
    Status set_item_text(std::string_view item_id, std::string_view text);
    Status set_item_enabled(std::string_view item_id, bool enabled);

    struct Impl;

private:
    explicit GtkTray(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace orvalis::platform::gtk
