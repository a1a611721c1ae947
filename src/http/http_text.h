#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvalis::http {

// The lower case of an ASCII letter; any other byte as it is.
char ascii_lower(char c);

// An HTTP token (a method or a header name): one or more letters, digits or
// ! # $ % & ' * + - . ^ _ ` | ~.
bool is_method_token(std::string_view text);

// A header value HTTP allows: no control character but the tab.
bool is_header_value(std::string_view text);

// The Unicode White_Space characters removed from both ends.
std::string_view trim_unicode_space(std::string_view text);

// UTF-8 with every invalid sequence replaced by U+FFFD and one leading byte-order mark
// removed.
std::string decode_body_text(std::string_view bytes);

// The charset parameter of a Content-Type value, lower-cased, when it names one.
std::optional<std::string> content_type_charset(std::string_view content_type);

// The bytes decoded from `charset` (UTF-8 when none or unknown), invalid sequences
// replaced by U+FFFD.
std::string decode_with_charset(std::string_view bytes, const std::optional<std::string>& charset);

// application/x-www-form-urlencoded, as an HTML form writes it.
std::string form_urlencode(std::string_view text);

}  // namespace orvalis::http
