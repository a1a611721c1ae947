/*
 * Text helpers for the HTTP client: token and header-value checks, Unicode-space trimming, turning
 * a body into UTF-8 by its declared charset, and form encoding. A body goes from
 * content_type_charset, which pulls the label out of Content-Type, to decode_with_charset. That
 * function uses decode_body_text for UTF-8 or a missing label, and iconv for other labels. It
 * falls back to decode_body_text when iconv cannot open the label.
 */
#include "http/http_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/utf8.h"

namespace orvalis::http {

// Works on bytes and ignores the locale, so header names and labels lower-case the same way on
// every system; bytes outside ASCII pass unchanged.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

namespace {

// The White_Space property: U+0009-000D, U+0020, U+0085, U+00A0, U+1680, U+2000-200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Labels that the WHATWG encoding standard reads as windows-1252.
bool is_latin1_label(std::string_view label) {
    static constexpr std::array<std::string_view, 17> labels = {
        "ansi_x3.4-1968", "ascii",    "cp1252",   "cp819",   "csisolatin1", "ibm819",      "iso-8859-1",
        "iso-ir-100",     "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
        "us-ascii",       "windows-1252", "x-cp1252"};
    for (std::string_view known : labels) {
        if (known == label) return true;
    }
    return false;
}

bool is_utf8_label(std::string_view label) {
    return label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8" || label == "unicode11utf8" ||
           label == "unicode20utf8" || label == "x-unicode20utf8";
}

// Through iconv, one U+FFFD per byte it cannot read; none when iconv lacks the charset.
std::optional<std::string> decode_with_iconv(std::string_view bytes, const std::string& charset) {
    iconv_t converter = iconv_open("UTF-8", charset.c_str());
    // iconv_open gives (iconv_t)-1 when the pair is unsupported; the caller then falls back to
    // UTF-8.
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    while (in_left > 0) {
        char* out_pos = buffer.data();
        size_t out_left = buffer.size();
        // Converts as much as fits into the 4096-byte buffer and moves `in` and `in_left` past
        // what it read; the bytes written are appended whether or not it failed.
        const size_t done = iconv(converter, &in, &in_left, &out_pos, &out_left);
        out.append(buffer.data(), static_cast<size_t>(out_pos - buffer.data()));
        // Success means the rest of the input was converted, so in_left is now 0 and the loop
        // ends.
        if (done != static_cast<size_t>(-1)) continue;
        // E2BIG only means the buffer filled up; it was appended above, so the next pass continues
        // with an empty buffer.
        if (errno == E2BIG) continue;
        // An invalid or cut-off sequence: replace one byte and go on.
        out += "\xEF\xBF\xBD";
        ++in;
        --in_left;
        // Resets the converter's shift state after the skipped byte so the next sequence is read
        // from a clean start.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return out;
}

}  // namespace

// "GET" and "M-SEARCH" pass; "GET " or "" fail, since the space and the empty text are not tokens.
bool is_method_token(std::string_view text) {
    if (text.empty()) return false;
    static constexpr std::string_view punctuation = "!#$%&'*+-.^_`|~";
    for (const char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && punctuation.find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool is_header_value(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only tab is allowed below 0x20. CR and LF fail here, so a value cannot end its line and
        // start another header. Bytes from 0x80 up pass.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
    }
    return true;
}

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const Utf8Step step = decode_utf8(text, start);
        if (!step.valid || !is_unicode_space(step.code_point)) break;
        start += step.length;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Step back to the start of the last character.
        std::size_t begin = end - 1;
        while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 && end - begin < 4) --begin;
        const Utf8Step step = decode_utf8(text, begin);
        // Stops at an invalid ending, at a stray continuation byte that does not end exactly at
        // `end`, or at a non-space. For example "\xC2\xA0ab " trims to "ab".
        if (!step.valid || begin + step.length != end || !is_unicode_space(step.code_point)) break;
        end = begin;
    }
    return text.substr(start, end - start);
}

std::string decode_body_text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // Runs of ASCII are copied whole; bodies are mostly ASCII.
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // Any byte with its high bit set makes the mask nonzero, so a word with a 0xC3 byte
            // from "é" drops to the per-byte path. memcpy reads the word without needing
            // alignment.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        // The pending ASCII run is flushed before the non-ASCII character, so the output keeps the
        // input's order.
        text.append(bytes.data() + run, i - run);
        const Utf8Step step = decode_utf8(bytes, i);
        if (step.valid) {
            text.append(bytes.data() + i, step.length);
        } else {
            text += "\xEF\xBF\xBD";
        }
        i += step.length;
        run = i;
    }
    text.append(bytes.data() + run, i - run);
    // A leading BOM is valid UTF-8 and was copied above, so it is removed only after decoding.
    if (std::string_view(text).substr(0, 3) == utf8_bom) text.erase(0, 3);
    return text;
}

std::optional<std::string> content_type_charset(std::string_view content_type) {
    std::size_t pos = content_type.find(';');
    while (pos != std::string_view::npos) {
        // For "text/html; Charset=\"UTF-8\"", the parameter becomes Charset="UTF-8". Its name
        // lower-cases to "charset", and its value loses the quotes and lower-cases to "utf-8".
        std::string_view rest = content_type.substr(pos + 1);
        const std::size_t next = rest.find(';');
        std::string_view parameter = rest.substr(0, next);
        while (!parameter.empty() && (parameter.front() == ' ' || parameter.front() == '\t')) parameter.remove_prefix(1);
        const std::size_t equals = parameter.find('=');
        if (equals != std::string_view::npos) {
            std::string name(parameter.substr(0, equals));
            for (char& c : name) c = ascii_lower(c);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
            if (name == "charset") {
                std::string_view value = parameter.substr(equals + 1);
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
                std::string label(value);
                for (char& c : label) c = ascii_lower(c);
                // An empty charset value ends the search with nothing, even if a later parameter
                // names one.
                if (label.empty()) return std::nullopt;
                return label;
            }
        }
        // `next` counts from after this ';', so pos + 1 + next is the next ';' in the whole value.
        pos = next == std::string_view::npos ? next : pos + 1 + next;
    }
    return std::nullopt;
}

std::string decode_with_charset(std::string_view bytes, const std::optional<std::string>& charset) {
    if (!charset || is_utf8_label(*charset)) return decode_body_text(bytes);
    // Latin-1 and ASCII labels go to iconv as WINDOWS-1252, which assigns characters to 0x80-0x9F
    // as the WHATWG standard does.
    if (auto decoded = decode_with_iconv(bytes, is_latin1_label(*charset) ? "WINDOWS-1252" : *charset)) return *decoded;
    return decode_body_text(bytes);
}

std::string form_urlencode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The only bytes kept as written are letters, digits and "*-._"; "a b/é" becomes
        // "a+b%2F%C3%A9", one %XX per UTF-8 byte with upper-case hex.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                           c == '-' || c == '.' || c == '_';
        if (plain) {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
    return out;
}

}  // namespace orvalis::http
