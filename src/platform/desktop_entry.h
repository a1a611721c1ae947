#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvalis::platform {

// The string escapes of a desktop entry value (\\, \n, \t, \r).
std::string escape_entry_value(std::string_view text);

// Arguments as the Exec key of a desktop entry, before the value's own string escapes.
std::string desktop_exec(const std::vector<std::string>& arguments);

}  // namespace orvalis::platform
