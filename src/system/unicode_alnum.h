#pragma once

namespace orvalis::system {

// A letter or a digit in the Unicode sense: the Alphabetic property, or a numeric
// general category (Nd, Nl, No). "ç", "º", "²" and "½" all count.
bool is_alphanumeric(char32_t c);

}  // namespace orvalis::system
