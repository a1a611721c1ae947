/*
 * Decides which links reach the desktop's default handler. A link is trimmed of Unicode white
 * space, and its scheme is matched case-insensitively against a fixed allow-list of prefixes.
 * open_link also recognises one pseudo-link, which starts a program instead of opening a URI.
 */
#include "system/links.h"

#include <array>

#include "core/utf8.h"

namespace orvalis::system {

namespace {

constexpr std::array<std::string_view, 13> allowed_prefixes = {
    "https://", "http://",  "mailto:",     "tel:",        "msteams:", "zoommtg:", "zoomus:",
    "webex:",   "webexteams:", "ms-outlook:", "outlookmail:", "sip:",     "slack:",
};

constexpr std::string_view outlook_link = "app:outlook";
constexpr const char* outlook_program = "outlook.exe";

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Step step = decode_utf8(text, begin);
        // An invalid sequence stops the scan, so bad bytes are never trimmed.
        if (!step.valid || !is_white_space(step.code_point)) break;
        begin += step.length;
    }
    // Walk forward to find where the trailing run of white space starts.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const Utf8Step step = decode_utf8(text, i);
        i += step.length;
        // end moves past every step that is not white space, invalid ones included, so it rests
        // after the last kept one: "  ab \t" gives "ab".
        if (!step.valid || !is_white_space(step.code_point)) end = i;
    }
    return text.substr(begin, end - begin);
}

std::optional<std::string> admitted_link(std::string_view link) {
    const std::string_view trimmed = trim_white_space(link);
    // The schemes are ASCII, so lower-casing ASCII letters is all the test needs.
    const std::string lower = ascii_lower(trimmed);
    for (std::string_view prefix : allowed_prefixes) {
        if (lower.starts_with(prefix)) return std::string(trimmed);
    }
    return std::nullopt;
}

Status open_external_link(platform::Desktop& desktop, std::string_view link) {
    auto admitted = admitted_link(link);
    // A refused link never reaches the desktop.
    if (!admitted) return fail(std::string(link_refused_text));
    return desktop.open_uri(*admitted);
}

Status open_link(platform::Desktop& desktop, std::string_view url) {
    // The whole trimmed link must match after lower-casing, so " APP:Outlook" matches.
    // "app:outlook/x" falls through to the allow-list, which has no "app:" prefix and refuses it.
    if (ascii_lower(trim_white_space(url)) == outlook_link) return desktop.start_program(outlook_program);
    return open_external_link(desktop, url);
}

}  // namespace orvalis::system
