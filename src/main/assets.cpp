/*
 * Serves files embedded as Brotli-compressed entries. serve turns a request path into an entry
 * through a chain of fallbacks, decompresses it to its stored size, and labels it with a content
 * type taken from its suffix. Only HTML pages get the table's Content-Security-Policy. Lookup is a
 * linear scan in which the first entry with an equal path wins.
 */
#include "main/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace orvalis {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

AssetTable::AssetTable(std::span<const AssetEntry> entries, std::string content_security_policy)
    : m_entries(entries), m_csp(std::move(content_security_policy)) {}

const AssetEntry* AssetTable::find(std::string_view path) const {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const AssetEntry& e) { return e.path == path; });
    return it == m_entries.end() ? nullptr : &*it;
}

Result<ServedAsset> AssetTable::serve(std::string_view request_path) const {
    std::string path(request_path);
    if (path.empty() || path == "/") path = "/index.html";
    // "about" becomes "/about".
    if (path.front() != '/') path.insert(path.begin(), '/');

    const AssetEntry* entry = find(path);
    // "/about" is tried as "/about.html" and then "/about/index.html". Any other path is answered
    // with "/index.html", and the call fails only when that entry is also absent.
    if (!entry) entry = find(path + ".html");
    if (!entry) entry = find(path + "/index.html");
    if (!entry) entry = find("/index.html");
    if (!entry) return fail("asset not found: " + path);

    auto body = brotli_decompress(*entry);
    if (!body) return body.failure();
    ServedAsset served;
    served.path = std::string(entry->path);
    served.body = std::move(*body);
    served.content_type = content_type_for(entry->path);
    // Only .html entries carry the policy; other types leave it unset.
    if (ends_with(entry->path, ".html")) served.content_security_policy = m_csp;
    return served;
}

std::string content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".png", "image/png"},
        {".json", "application/json"},
        {".ico", "image/x-icon"},
    }};
    for (const auto& [suffix, type] : types) {
        if (ends_with(path, suffix)) return std::string(type);
    }
    // A path with none of the listed suffixes, such as "/a.txt", is served as raw bytes.
    return "application/octet-stream";
}

Result<std::string> brotli_decompress(const AssetEntry& entry) {
    // The output is sized to the recorded raw size, and the decoder writes at most out_size bytes
    // into it.
    std::string out(entry.raw_size, '\0');
    std::size_t out_size = out.size();
    const auto status = BrotliDecoderDecompress(entry.size, entry.data, &out_size,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    // A stream that decodes to any other length than raw_size counts as corrupt, so a short or
    // long entry is never served.
    if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.raw_size) {
        return fail("asset could not be decompressed: " + std::string(entry.path));
    }
    return out;
}

}  // namespace orvalis
