/*
 * Character checks for text that reaches the Outlook scripts, using plain ASCII ranges.
 */
#include "outlook/checks.h"

#include <algorithm>

namespace orvalis::outlook {

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_datetime_char(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ':' || c == 'T' || c == 'Z';
}

constexpr std::size_t datetime_max_length = 40;

}  // namespace

bool is_hex_id(std::string_view text, std::size_t max_length) {
    // The size is tested first, so an over-long text is refused without being scanned.
    return text.size() <= max_length && std::all_of(text.begin(), text.end(), is_hex_digit);
}

bool is_iso_datetime_text(std::string_view text) {
    return !text.empty() && text.size() <= datetime_max_length &&
           std::all_of(text.begin(), text.end(), is_datetime_char);
}

}  // namespace orvalis::outlook
