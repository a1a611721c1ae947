#pragma once

#include <span>
#include <string>

namespace orvalis {

// Base64 with padding, RFC 4648 section 4.
std::string base64_encode(std::span<const unsigned char> bytes);

// The URL- and file-safe alphabet without padding, RFC 4648 section 5 (PKCE, JWT).
std::string base64url_encode(std::span<const unsigned char> bytes);

}  // namespace orvalis
