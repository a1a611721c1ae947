#include "core/utf8.h"

#include <glib.h>

namespace orvalis {

namespace {

bool in(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

}  // namespace

// Our own decoder because an ill-formed sequence must be taken as its maximal
// ill-formed subpart (one U+FFFD each, as browsers and the Unicode standard's practice
// do); GLib only reports where the first bad byte is, and g_utf8_make_valid puts one
// U+FFFD per byte.
//
// Well-formed sequences (Unicode, table 3-7):
//   00..7F
//   C2..DF 80..BF
//   E0 A0..BF 80..BF | E1..EC 80..BF 80..BF | ED 80..9F 80..BF | EE..EF 80..BF 80..BF
//   F0 90..BF 80..BF 80..BF | F1..F3 80..BF x3 | F4 80..8F 80..BF 80..BF
Utf8Step decode_utf8(std::string_view text, std::size_t offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code_point = 0;
    if (in(lead, 0xC2, 0xDF)) {
        needed = 1;
        code_point = lead & 0x1F;
    } else if (in(lead, 0xE0, 0xEF)) {
        needed = 2;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (in(lead, 0xF0, 0xF4)) {
        needed = 3;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }

    std::size_t taken = 1;
    for (std::size_t i = 1; i <= needed; ++i) {
        if (offset + i >= text.size()) return {0xFFFD, taken, false};
        const unsigned char next = byte(i);
        const bool fits = i == 1 ? in(next, low, high) : in(next, 0x80, 0xBF);
        if (!fits) return {0xFFFD, taken, false};
        code_point = (code_point << 6) | (next & 0x3F);
        ++taken;
    }
    return {code_point, taken, true};
}

bool is_valid_utf8(std::string_view text) {
    // GLib refuses U+0000, which is a valid character here: check the runs between.
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = text.find('\0', start);
        const std::string_view run = text.substr(start, nul == std::string_view::npos ? nul : nul - start);
        if (!g_utf8_validate_len(run.data(), run.size(), nullptr)) return false;
        if (nul == std::string_view::npos) return true;
        start = nul + 1;
    }
}

void append_utf8(std::string& out, char32_t c) {
    gchar buffer[6];
    out.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), buffer)));
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decode_utf8(text, i);
        if (step.valid) {
            out.append(text.substr(i, step.length));
        } else {
            append_utf8(out, 0xFFFD);
        }
        i += step.length;
    }
    return out;
}

std::string path_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }

}  // namespace orvalis
