#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "main/host.h"

namespace orvalis {

// What the program was called before it took its current name.
inline constexpr std::string_view legacy_data_folder = "pt.quillon.calendar";
inline constexpr std::string_view legacy_icon_file = "quillon.png";
inline constexpr std::string_view legacy_autostart_value = "Quillon";
inline constexpr std::string_view legacy_toast_key = "Software\\Classes\\AppUserModelId\\pt.quillon.calendar";

inline constexpr std::string_view toast_icon_file = "orvalis.png";
inline constexpr std::string_view toast_key = "Software\\Classes\\AppUserModelId\\pt.orvalis.desktop";
inline constexpr std::string_view toast_background_colour = "FF2C447F";

inline constexpr std::chrono::seconds main_fallback_delay{5};

// Copies a former installation's documents into a data folder that is not in use yet.
// Best effort: every failure is ignored.
void migrate_legacy_data();

// A former start-with-the-system command becomes the current one.
void migrate_legacy_autostart();

// Writes the toast icon file when it is missing or of another size; answers its path,
// none when the data folder cannot be made.
std::optional<std::filesystem::path> write_toast_icon();

// The name and icon that toasts are shown under.
void register_toast_app_id(const std::optional<std::filesystem::path>& icon);

// Shows the main window when it is still hidden; never restores nor focuses it.
void show_main_fallback(platform::Desktop& desktop);

// Runs once per process on the main thread, after the main window exists. Only a
// failure to build the notification-area icon fails it.
Status setup_app(Host& host, bool start_minimized);

}  // namespace orvalis
