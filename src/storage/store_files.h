#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis::storage {

// The program's data folder, created with its parents on every call.
Result<std::filesystem::path> ensure_data_dir();

// The data folder's path, without creating anything.
Result<std::filesystem::path> data_dir_path();

// Checks a store file name; answers the name unchanged when it is admitted.
Result<std::string> validate_file_name(std::string_view name);

// Replaces target with content so that a reader sees either the old or the new
// document, never a mix.
Status write_atomic(const std::filesystem::path& target, std::string_view content);

}  // namespace orvalis::storage
