#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/registry.h"

namespace orvalis::system {

// The start-with-the-system value under the Run key of the current user.
inline constexpr std::string_view autostart_value_name = "orvalis";

// The value's text: the quoted program path and the switch that keeps the window hidden.
std::string autostart_command(const std::filesystem::path& executable);

// The Run key of the current user: created when missing for full access, opened as it
// is for reading.
Result<platform::RegistryKey> open_autostart_key(platform::RegAccess access);

// Writes (enabled) or deletes (disabled, a missing value is fine) the value.
Status write_autostart_entry(bool enabled);

// True exactly when the value exists with a text type; never fails.
bool get_autostart();

}  // namespace orvalis::system
