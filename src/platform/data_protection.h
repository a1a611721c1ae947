#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis::platform {

// Per-user encryption of small secrets, bound to one key that only this user can read.
// Sealed data is a version byte, a fresh 12-byte nonce, the AES-256-GCM ciphertext and
// its 16-byte tag; `entropy` is bound to it as associated data and must match on opening.
class DataProtection {
public:
    explicit DataProtection(std::filesystem::path key_file);

    // Outside the data folder, so a copy of the data folder does not carry the key.
    static std::filesystem::path default_key_file();

    // Creates the key on first use.
    Result<std::string> protect(std::string_view plain, std::string_view entropy) const;
    // Fails for a missing key, damaged data, another key or other entropy.
    Result<std::string> unprotect(std::string_view sealed, std::string_view entropy) const;

    const std::filesystem::path& key_file() const { return m_key_file; }

private:
    std::filesystem::path m_key_file;
};

}  // namespace orvalis::platform
