/*
 * Builds and drives the tray icon and its menu. build_tray creates the icon with fixed set-up
 * texts and records the menu item ids in the host state. The update_tray command later replaces
 * the tooltip and labels sent by the main page and stores the join link. Menu and icon events come
 * back through handle_tray_menu_event and handle_tray_icon_event, which open that stored link,
 * show the main window, mute or quit.
 */
#include "tray/tray.h"

#include <memory>

#include "app/app_commands.h"
#include "app/app_icon.h"
#include "core/utf8.h"
#include "system/links.h"

namespace orvalis::tray {

namespace {

constexpr std::string_view open_id = "open";
constexpr std::string_view join_id = "join";
constexpr std::string_view mute_id = "mute";
constexpr std::string_view quit_id = "quit";

// At most `count` characters (code points) of `text`, cut between characters.
std::string first_characters(std::string_view text, std::size_t count) {
    // Each step advances by one decoded sequence's length. With count 2 and "çab" (ç takes two
    // bytes), offset reaches 3 and "ça" is returned. Text shorter than count is returned whole.
    std::size_t offset = 0;
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) {
        offset += decode_utf8(text, offset).length;
    }
    return std::string(text.substr(0, offset));
}

Result<Json> update_tray_command(Host& host, ArgReader& args) {
    const auto update = args.required<TrayUpdate>("update");
    if (args.failed()) return args.failure();
    update_tray(host, update);
    return Json(nullptr);
}

}  // namespace

Status build_tray(Host& host) {
    platform::TraySpec spec;
    spec.id = std::string(tray_icon_id);
    spec.tooltip = "orvalis";
    spec.image_png = app_icon_png();
    // The two entries with no id and no text sit between item groups. The join item starts
    // disabled until update_tray receives a join link.
    spec.menu = {
        {std::string(open_id), "Abrir orvalis", true},
        {std::string(join_id), "Sem reuniões próximas", false},
        {{}, {}, true},
        {std::string(mute_id), "Silenciar alertas durante 1 hora", true},
        {{}, {}, true},
        {std::string(quit_id), "Sair", true},
    };
    // The callbacks hold a raw pointer to host, so the host must outlive the tray.
    Host* target = &host;
    spec.on_menu = [target](std::string_view item_id) { handle_tray_menu_event(*target, item_id); };
    spec.on_icon = [target](const platform::TrayIconEvent& event) { handle_tray_icon_event(*target, event); };
    if (Status created = host.desktop.create_tray(std::move(spec)); !created) return created;
    // Item ids are stored only after the tray was created. If the tray was never built,
    // update_tray leaves the menu alone.
    host.state.tray_menu_items.set(std::make_shared<const TrayMenuItems>(
        TrayMenuItems{std::string(open_id), std::string(join_id), std::string(mute_id), std::string(quit_id)}));
    return {};
}

void update_tray(Host& host, const TrayUpdate& update) {
    platform::Desktop& desktop = host.desktop;
    // The tooltip is cut to tooltip_max_characters code points, so a 200-character text keeps its
    // first 120.
    if (desktop.has_tray(tray_icon_id)) {
        (void)desktop.set_tray_tooltip(tray_icon_id, first_characters(update.tooltip, tooltip_max_characters));
    }
    if (auto items = host.state.tray_menu_items.get()) {
        (void)desktop.set_tray_item_text(items->open, update.open_label);
        (void)desktop.set_tray_item_text(items->join, update.join_label);
        (void)desktop.set_tray_item_enabled(items->join, update.join_url.has_value());
        (void)desktop.set_tray_item_text(items->mute, update.mute_label);
        (void)desktop.set_tray_item_text(items->quit, update.quit_label);
    }
    // The link is stored even when absent, which clears any earlier link and leaves the join item
    // nothing to open.
    host.state.tray_join_url.set(update.join_url);
}

void handle_tray_menu_event(Host& host, std::string_view item_id) {
    if (item_id == open_id) {
        show_main_window(host.desktop);
    } else if (item_id == join_id) {
        // With no stored link, the click does nothing.
        if (const auto link = host.state.tray_join_url.get()) (void)system::open_external_link(host.desktop, *link);
    } else if (item_id == mute_id) {
        (void)emit_tray_action(host.desktop, "mute");
    } else if (item_id == quit_id) {
        begin_quit(host);
    }
}

void handle_tray_icon_event(Host& host, const platform::TrayIconEvent& event) {
    // Only releasing the left button opens the window; presses and other buttons are ignored.
    if (event.kind == platform::TrayPointer::release && event.button == platform::TrayButton::left) {
        show_main_window(host.desktop);
    }
}

void register_tray_commands(Dispatcher& dispatcher) {
    dispatcher.add({"update_tray", CommandKind::sync, update_tray_command});
}

}  // namespace orvalis::tray

namespace orvalis {

Result<tray::TrayUpdate> JsonReader<tray::TrayUpdate>::read(const Json& value) {
    RecordReader record(value, "TrayUpdate", {"tooltip", "joinLabel", "joinUrl", "openLabel", "muteLabel", "quitLabel"});
    tray::TrayUpdate update;
    update.tooltip = record.required<std::string>("tooltip");
    update.join_label = record.required<std::string>("joinLabel");
    update.join_url = record.optional<std::string>("joinUrl");
    update.open_label = record.required<std::string>("openLabel");
    update.mute_label = record.required<std::string>("muteLabel");
    update.quit_label = record.required<std::string>("quitLabel");
    if (record.failed()) return record.failure();
    return update;
}

}  // namespace orvalis
