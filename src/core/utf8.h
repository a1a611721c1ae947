#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvalis {

struct Utf8Step {
    char32_t code_point;  // U+FFFD for an ill-formed sequence
    std::size_t length;   // bytes taken: the whole character, or the maximal ill-formed subpart
    bool valid;
};

// Decodes the character at `offset` (offset < text.size()).
Utf8Step decode_utf8(std::string_view text, std::size_t offset);

bool is_valid_utf8(std::string_view text);

// Every maximal ill-formed subpart becomes one U+FFFD.
std::string to_valid_utf8(std::string_view text);

// A path as text a page can show: bytes that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace orvalis
