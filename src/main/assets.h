#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis {

// One file of the web build, stored brotli-compressed.
struct AssetEntry {
    std::string_view path;  // begins with "/"
    const unsigned char* data;
    std::size_t size;
    std::size_t raw_size;
};

// The table the build generates from web/dist.
std::span<const AssetEntry> embedded_assets();

struct ServedAsset {
    std::string path;  // the table key that answered
    std::string body;
    std::string content_type;
    std::optional<std::string> content_security_policy;
};

class AssetTable {
public:
    AssetTable(std::span<const AssetEntry> entries, std::string content_security_policy);

    const AssetEntry* find(std::string_view path) const;
    // The empty path stands for the main page; an unknown path is answered with it too.
    Result<ServedAsset> serve(std::string_view request_path) const;
    std::span<const AssetEntry> entries() const { return m_entries; }

private:
    std::span<const AssetEntry> m_entries;
    std::string m_csp;
};

std::string content_type_for(std::string_view path);
Result<std::string> brotli_decompress(const AssetEntry& entry);

}  // namespace orvalis
