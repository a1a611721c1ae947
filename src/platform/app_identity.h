#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis::platform {

// The program's identity towards the desktop: on Linux a desktop entry named after the
// application identifier, which notification servers read for the sender's name and icon.
struct AppIdentity {
    std::string app_id;
    std::string display_name;
    std::optional<std::filesystem::path> icon;  // a PNG file; none leaves the entry without one
};

// Where the entry for `app_id` lives: $XDG_DATA_HOME/applications/<app_id>.desktop.
Result<std::filesystem::path> desktop_entry_file(std::string_view app_id);

// Writes (or rewrites) the entry; its Exec line starts the running program.
Status write_desktop_entry(const AppIdentity& identity);

// Names the running process after `app_id`, so its windows are matched to the entry.
void set_process_app_id(std::string_view app_id);

}  // namespace orvalis::platform
