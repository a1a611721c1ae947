/*
 * Binds two global Ctrl+Alt shortcuts: one toggles the main window, and the other opens the tray's
 * next join link or tells the tray there is none. A fixed table supplies both shortcuts in order.
 * set_global_hotkeys registers or unregisters them under a process-wide mutex and reports failures
 * by their display text. handle_global_shortcut routes desktop presses to the matching action, and
 * the page reaches registration through the asynchronous set_global_hotkeys command.
 */
#include "hotkeys/hotkeys.h"

#include <mutex>

#include "app/app_commands.h"
#include "app/app_config.h"
#include "system/links.h"

namespace orvalis::hotkeys {

namespace {

constexpr std::uint32_t control_alt = modifier_control | modifier_alt;

platform::Shortcut make_shortcut(std::uint32_t key, const char* accelerator) {
    // The id packs the modifiers above the key: Ctrl+Alt is 0x9, so M (31) gives (0x9 << 16) | 31
    // = 589855.
    return platform::Shortcut{shortcut_id(control_alt, key), control_alt, key, accelerator};
}

bool matches(const platform::Shortcut& event, const platform::Shortcut& known) {
    // The id, modifiers and key must all agree; the accelerator text is not compared.
    return event.id == known.id && event.modifiers == known.modifiers && event.key == known.key;
}

// Serialises set_global_hotkeys across the process, independent of the app state.
std::mutex registration_lock;

void join_next_meeting(Host& host) {
    const std::optional<std::string> link = host.state.tray_join_url.get();
    if (link) {
        (void)system::open_external_link(host.desktop, *link);
    } else {
        (void)emit_tray_action(host.desktop, "nolink");
    }
}

// Hides the main window only while the user is looking at it; anything else brings
// it forward.
void toggle_main_window(platform::Desktop& desktop) {
    const auto label = config::main_label;
    if (!desktop.has_window(label)) return;
    const bool looking = desktop.is_window_visible(label) && !desktop.is_window_minimized(label) &&
                         desktop.is_window_focused(label);
    if (looking) {
        (void)desktop.hide_window(label);
    } else {
        show_main_window(desktop);
    }
}

Result<Json> set_global_hotkeys_command(Host& host, ArgReader& args) {
    const bool enabled = args.required<bool>("enabled");
    // Any argument error ends the command here, before any shortcut is touched.
    if (args.failed()) return args.failure();
    Json failed = Json::array();
    for (const std::string& text : set_global_hotkeys(host.desktop, enabled)) failed.push_back(text);
    return failed;
}

}  // namespace

const std::array<GlobalHotkey, 2>& global_hotkeys() {
    static const std::array<GlobalHotkey, 2> table{{
        {"Ctrl+Alt+M", make_shortcut(key_m, "<Ctrl><Alt>M")},
        {"Ctrl+Alt+J", make_shortcut(key_j, "<Ctrl><Alt>J")},
    }};
    return table;
}

const platform::Shortcut& toggle_window_shortcut() { return global_hotkeys()[0].shortcut; }
const platform::Shortcut& join_meeting_shortcut() { return global_hotkeys()[1].shortcut; }

std::vector<std::string> set_global_hotkeys(platform::Desktop& desktop, bool enabled) {
    std::lock_guard guard(registration_lock);
    std::vector<std::string> failed;
    for (const GlobalHotkey& hotkey : global_hotkeys()) {
        // Checking first makes enabling repeatable: an already registered shortcut is neither
        // registered again nor reported as failed.
        const bool registered = desktop.is_shortcut_registered(hotkey.shortcut);
        if (enabled) {
            if (registered) continue;
            if (!desktop.register_shortcut(hotkey.shortcut)) failed.emplace_back(hotkey.text);
        } else if (registered) {
            (void)desktop.unregister_shortcut(hotkey.shortcut);
        }
    }
    return failed;
}

void handle_global_shortcut(Host& host, const platform::Shortcut& shortcut, platform::ShortcutState state) {
    // Releases and any other state are ignored, so only the press acts.
    if (state != platform::ShortcutState::pressed) return;
    if (matches(shortcut, join_meeting_shortcut())) {
        join_next_meeting(host);
    } else if (matches(shortcut, toggle_window_shortcut())) {
        toggle_main_window(host.desktop);
    }
}

void register_hotkey_commands(Dispatcher& dispatcher) {
    dispatcher.add({"set_global_hotkeys", CommandKind::async, set_global_hotkeys_command});
}

}  // namespace orvalis::hotkeys
