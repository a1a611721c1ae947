#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "app/host.h"

namespace orvalis {

// What the program was called before it took its current name.
inline constexpr std::string_view legacy_data_folder = "pt.quillon.calendar";
inline constexpr std::string_view legacy_icon_file = "quillon.png";
inline constexpr std::string_view legacy_autostart_value = "Quillon";

inline constexpr std::chrono::seconds main_fallback_delay{5};

// Copies a former installation's documents into a data folder that is not in use yet.
// Best effort: every failure is ignored.
void migrate_legacy_data();

// A former start-with-the-system command becomes the current one.
void migrate_legacy_autostart();

// Shows the main window when it is still hidden; never restores nor focuses it.
void show_main_fallback(platform::Desktop& desktop);

// Runs once per process on the main thread, after the main window exists. Only a
// failure to build the notification-area icon fails it.
Status setup_app(Host& host, bool start_minimized);

}  // namespace orvalis
