#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace orvalis::platform {

// What a folder lookup answers when the folder cannot be resolved.
inline constexpr std::string_view unknown_path_text = "unknown path";

enum class KnownFolder {
    data,       // $XDG_DATA_HOME, else ~/.local/share
    config,     // $XDG_CONFIG_HOME, else ~/.config
    downloads,  // XDG_DOWNLOAD_DIR of the user dirs, else ~/Downloads (made when absent)
    documents,  // XDG_DOCUMENTS_DIR of the user dirs, else ~/Documents (made when absent)
};

// Read from the environment on every call, so a changed environment takes effect.
Result<std::filesystem::path> known_folder(KnownFolder folder);

// Creates `folder` and every missing parent with `mode`; an existing folder is fine.
Status create_folders(const std::filesystem::path& folder, unsigned mode);

}  // namespace orvalis::platform
