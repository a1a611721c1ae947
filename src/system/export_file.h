#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis::system {

// Letters and digits (in the Unicode sense), " ", "-", "." and "_" stay; every other
// character becomes one "_". Nothing else: the name is not shortened, trimmed or refused.
std::string sanitize_export_name(std::string_view file_name);

// True when the name's extension is exactly "csv".
bool wants_byte_order_mark(std::string_view sanitized_name);

// Writes the file into Downloads (else Documents) directly and answers its full path.
Result<std::string> export_file(std::string_view file_name, std::string_view content);

}  // namespace orvalis::system
