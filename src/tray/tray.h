#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "app/args.h"
#include "app/dispatcher.h"
#include "app/host.h"
#include "platform/desktop.h"

namespace orvalis::tray {

inline constexpr std::string_view tray_icon_id = "main";
inline constexpr std::size_t tooltip_max_characters = 120;

// The four menu items that `update_tray` changes, by the ids the desktop knows them by.
struct TrayMenuItems {
    std::string open;
    std::string join;
    std::string mute;
    std::string quit;
};

// What the main page sends to keep the icon and its menu current.
struct TrayUpdate {
    std::string tooltip;
    std::string join_label;
    std::optional<std::string> join_url;  // present, even empty, enables the join item
    std::string open_label;
    std::string mute_label;
    std::string quit_label;
};

// Builds the icon and its menu with their set-up texts and registers the menu items in
// the host's state. Fails with the desktop's error.
Status build_tray(Host& host);

// Every change is best effort; the join link is replaced in any case.
void update_tray(Host& host, const TrayUpdate& update);

void handle_tray_menu_event(Host& host, std::string_view item_id);
void handle_tray_icon_event(Host& host, const platform::TrayIconEvent& event);

void register_tray_commands(Dispatcher& dispatcher);

}  // namespace orvalis::tray

namespace orvalis {

template <>
struct JsonReader<tray::TrayUpdate> {
    static Result<tray::TrayUpdate> read(const Json& value);
};

}  // namespace orvalis
