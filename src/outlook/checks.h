#pragma once

#include <cstddef>
#include <string_view>

namespace orvalis::outlook {

// Longest Outlook identifiers the host passes on.
inline constexpr std::size_t entry_id_max_length = 1024;
inline constexpr std::size_t store_id_max_length = 4096;

// At most `max_length` bytes, each an ASCII hexadecimal digit of either case. The empty
// text passes: a caller that needs a value tests for emptiness itself.
bool is_hex_id(std::string_view text, std::size_t max_length);

// 1 to 40 bytes, each a digit or one of "+-.:TZ" (capitals only), as the page writes an
// ISO-8601 instant. Together with is_hex_id this keeps every value that reaches a script
// free of quotes and blanks.
bool is_iso_datetime_text(std::string_view text);

}  // namespace orvalis::outlook
