/*
 * Wraps GLib's base64 encoder and derives the unpadded URL-safe form by trimming its padding and
 * swapping two characters.
 */
#include "core/base64.h"

#include <glib.h>

namespace orvalis {

std::string base64_encode(std::span<const unsigned char> bytes) {
    // Empty input returns an empty string without calling GLib.
    if (bytes.empty()) return {};
    gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
    std::string out(encoded);
    g_free(encoded);
    return out;
}

std::string base64url_encode(std::span<const unsigned char> bytes) {
    std::string out = base64_encode(bytes);
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return out;
}

}  // namespace orvalis
