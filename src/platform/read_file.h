#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace orvalis::platform {

// The whole file's bytes; nothing when it does not exist; the system's text on failure.
Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& path);

}  // namespace orvalis::platform
