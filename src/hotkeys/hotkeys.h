#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/dispatcher.h"
#include "app/host.h"
#include "platform/desktop.h"

namespace orvalis::hotkeys {

// The shortcut facility's modifier bits and physical-key numbers.
inline constexpr std::uint32_t modifier_alt = 0x1;
inline constexpr std::uint32_t modifier_control = 0x8;
inline constexpr std::uint32_t key_j = 28;
inline constexpr std::uint32_t key_m = 31;

constexpr std::uint32_t shortcut_id(std::uint32_t modifiers, std::uint32_t key) { return (modifiers << 16) | key; }

struct GlobalHotkey {
    std::string_view text;  // how the page is told about it
    platform::Shortcut shortcut;
};

// Show or hide the main window, then join the next meeting: the order in which they
// are registered and reported.
const std::array<GlobalHotkey, 2>& global_hotkeys();
const platform::Shortcut& toggle_window_shortcut();
const platform::Shortcut& join_meeting_shortcut();

// Registers (or unregisters) both shortcuts and answers the texts of those that could
// not be registered, in table order; empty when disabling. Blocks while the main thread
// carries out each step, so it must run on a worker. Calls are serialised.
std::vector<std::string> set_global_hotkeys(platform::Desktop& desktop, bool enabled);

// The one handler of every registered shortcut, on the main thread.
void handle_global_shortcut(Host& host, const platform::Shortcut& shortcut, platform::ShortcutState state);

void register_hotkey_commands(Dispatcher& dispatcher);

}  // namespace orvalis::hotkeys
