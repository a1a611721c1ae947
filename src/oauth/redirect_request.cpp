#include "oauth/redirect_request.h"

#include <optional>
#include <vector>

#include "core/utf8.h"

namespace orvalis::oauth {

namespace {

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a non-hex character; callers test for it, and ipv4_number also compares the value
// against its radix.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes its byte; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Example: "a%2Fb" gives "a/b", while "%zz" and a trailing "%4" stay as written; decoded bytes
    // may form invalid UTF-8, which form_decode and valid_host repair afterwards.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The second piece of the first line, or "/" when there is none.
std::string request_target(std::string_view request_bytes) {
    // Bytes are made valid UTF-8 first so decode_utf8 walks whole code points, and only the first
    // line, without a trailing CR, is split. Pieces are runs between Unicode white space, so "GET
    // /?code=x HTTP/1.1" gives "/?code=x", and a line with fewer than two pieces gives "/".
    const std::string text = to_valid_utf8(request_bytes);
    std::string_view line(text);
    if (const std::size_t end = line.find('\n'); end != std::string_view::npos) {
        line = line.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    std::vector<std::string_view> pieces;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < line.size();) {
        const Utf8Step step = decode_utf8(line, i);
        if (is_white_space(step.code_point)) {
            if (start != std::string_view::npos) pieces.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
            // Scanning stops once two pieces are complete; the rest of the line is never examined.
            if (pieces.size() == 2) break;
        } else if (start == std::string_view::npos) {
            start = i;
        }
        i += step.length;
    }
    // A second piece that runs to the end of the line, with nothing after it, is still taken.
    if (start != std::string_view::npos && pieces.size() < 2) pieces.push_back(line.substr(start));
    return pieces.size() >= 2 ? std::string(pieces[1]) : std::string("/");
}

// A number of an IPv4 address part: decimal, "0x" hex or leading-zero octal.
std::optional<unsigned long long> ipv4_number(std::string_view part) {
    // Example: "0x1F" is 31, "017" is 15, "0" alone is decimal 0, and "0x" with no digits gives 0;
    // an empty part, or a digit outside the radix as in "08", fails.
    if (part.empty()) return std::nullopt;
    int radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        radix = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        radix = 8;
        part.remove_prefix(1);
    }
    unsigned long long value = 0;
    for (const char c : part) {
        const int digit = hex_value(c);
        if (digit < 0 || digit >= radix) return std::nullopt;
        // Anything past 2^32 fails anyway; stop growing there.
        if (value <= 0xFFFFFFFFull) value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    }
    return value;
}

// Always returns at least one part; "a..b." gives "a", "", "b", "".
std::vector<std::string_view> split_dots(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = host.find('.', start);
        parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

bool ends_in_number(std::string_view host) {
    std::vector<std::string_view> parts = split_dots(host);
    // A single trailing dot is ignored, so "x.1." ends in a number; the last part counts when it
    // is all decimal digits or "0x" followed by hex digits, "0x" alone included. An empty host
    // gives false.
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

bool valid_ipv4(std::string_view host) {
    std::vector<std::string_view> parts = split_dots(host);
    // A trailing empty part is dropped and more than four parts fail.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto number = ipv4_number(parts[i]);
        if (!number) return false;
        // Each part but the last must fit one byte; the last fills the bytes that remain, so in
        // "127.1" the 1 may reach 16777215, and a single part may use all 32 bits.
        const unsigned long long limit = i + 1 < parts.size() ? 255ull : (1ull << (8 * (5 - parts.size()))) - 1;
        if (*number > limit) return false;
    }
    return true;
}

// Hex groups separated by ":", at most one "::", an optional dotted tail.
bool valid_ipv6(std::string_view inner) {
    if (inner.empty() || inner.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) return false;
    const std::size_t compressed = inner.find("::");
    if (compressed != std::string_view::npos && inner.find("::", compressed + 1) != std::string_view::npos) return false;
    std::size_t groups = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = inner.find(':', start);
        const std::string_view group = inner.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (group.find('.') != std::string_view::npos) {
            // A dotted group is accepted only as the final group.
            if (colon != std::string_view::npos || !valid_ipv4(group) || split_dots(group).size() != 4) return false;
            groups += 2;
        } else if (group.size() > 4) {
            return false;
        } else if (!group.empty()) {
            ++groups;
        }
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return compressed != std::string_view::npos ? groups <= 7 : groups == 8;
}

bool is_forbidden_domain_character(char32_t c) {
    // Control characters, space and DEL are refused outright, along with the listed punctuation.
    if (c <= 0x20 || c == 0x7F) return true;
    switch (c) {
        case '#': case '%': case '/': case ':': case '<': case '>': case '?':
        case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

// The host of a special URL. International names are accepted as written, except a
// replacement character, which name mapping refuses.
bool valid_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') return host.size() >= 2 && host.back() == ']' && valid_ipv6(host.substr(1, host.size() - 2));
    const std::string domain = to_valid_utf8(percent_decode(host));
    std::string lower;
    for (std::size_t i = 0; i < domain.size();) {
        const Utf8Step step = decode_utf8(domain, i);
        if (is_forbidden_domain_character(step.code_point) || step.code_point == 0xFFFD) return false;
        if (step.code_point < 0x80) {
            const char c = domain[i];
            lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        } else {
            lower.append(domain, i, step.length);
        }
        i += step.length;
    }
    return !ends_in_number(lower) || valid_ipv4(lower);
}

// The query of "http://localhost" + target, or none when that address does not parse.
//   authority = up to the first "/", "\", "?" or "#"; credentials end at its last "@"
//   host[:port]; port = digits up to 65535
//   query = after the first "?" that follows, up to "#"
std::optional<std::string> localhost_query(std::string_view target) {
    // The target is appended to "localhost", so "/?code=x" reads as host "localhost" with query
    // "code=x"; tabs and line breaks are dropped anywhere, and controls and spaces at the end.
    std::string rest = "localhost";
    for (const char c : target) {
        if (c != '\t' && c != '\n' && c != '\r') rest.push_back(c);
    }
    while (!rest.empty() && static_cast<unsigned char>(rest.back()) <= 0x20) rest.pop_back();

    const std::size_t authority_end = rest.find_first_of("/\\?#");
    const std::string_view all(rest);
    const std::string_view authority = all.substr(0, authority_end);
    const std::string_view tail = authority_end == std::string_view::npos ? std::string_view() : all.substr(authority_end);

    // Everything up to the last "@" of the authority is skipped as credentials, and the port's
    // colon is looked for only outside brackets.
    const std::size_t at = authority.rfind('@');
    const std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    for (std::size_t i = 0; i < host_port.size(); ++i) {
        if (host_port[i] == '[') in_brackets = true;
        if (host_port[i] == ']') in_brackets = false;
        if (host_port[i] == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    if (!valid_host(host_port.substr(0, colon))) return std::nullopt;
    if (colon != std::string_view::npos) {
        std::string_view port = host_port.substr(colon + 1);
        for (const char c : port) {
            if (!is_digit(c)) return std::nullopt;
        }
        while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
        if (port.size() > 5 || (port.size() == 5 && port > "65535")) return std::nullopt;
    }

    const std::size_t question = tail.find('?');
    const std::size_t hash = tail.find('#');
    // With no "?", or a "#" before it, the query is empty; that is still a parsed address, unlike
    // nullopt.
    if (question == std::string_view::npos || (hash != std::string_view::npos && hash < question)) return std::string();
    return std::string(tail.substr(question + 1, hash == std::string_view::npos ? hash : hash - question - 1));
}

std::string form_decode(std::string_view text) {
    // Plus becomes space before percent-decoding, so "a+b%2B" gives "a b+".
    std::string plus_as_space(text);
    for (char& c : plus_as_space) {
        if (c == '+') c = ' ';
    }
    return to_valid_utf8(percent_decode(plus_as_space));
}

std::string escape_text(std::string_view text) {
    // Only the three characters that matter in element text are escaped, and result_page_html
    // places the text inside an element.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

RedirectDecision answer(RedirectDecision::Kind kind, std::string value, std::string status, std::string body) {
    return RedirectDecision{kind, std::move(value), std::move(status), std::move(body)};
}

}  // namespace

bool request_head_complete(std::string_view bytes) {
    // True once the blank line ending the request head has arrived; no body is waited for.
    return bytes.size() >= 4 && bytes.find("\r\n\r\n") != std::string_view::npos;
}

std::map<std::string, std::string> redirect_query(std::string_view request_bytes) {
    // Empty pairs, as in "a=1&&b=2" or after a trailing "&", are skipped; a name without "=" gets
    // an empty value, a repeated name keeps its last value, and a target refused by
    // localhost_query yields no parameters.
    std::map<std::string, std::string> parameters;
    const auto query = localhost_query(request_target(request_bytes));
    if (!query) return parameters;
    std::size_t start = 0;
    // The "<=" lets the piece after the last "&" be read; an empty query runs once with an empty
    // pair.
    while (start <= query->size()) {
        std::size_t end = query->find('&', start);
        if (end == std::string::npos) end = query->size();
        const std::string_view pair = std::string_view(*query).substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const std::string_view name = pair.substr(0, equals);
            const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            parameters.insert_or_assign(form_decode(name), form_decode(value));
        }
        start = end + 1;
    }
    return parameters;
}

std::string RedirectDecision::failure_text() const {
    // Every kind other than mismatch, not only refused, gets refused_prefix followed by value.
    if (kind == Kind::mismatch) return std::string(state_mismatch_text);
    return std::string(refused_prefix) + value;
}

RedirectDecision decide_redirect(std::string_view request_bytes, std::string_view expected_state) {
    using Kind = RedirectDecision::Kind;
    const auto query = redirect_query(request_bytes);
    // A code takes precedence over an error when both are present; it is accepted only with a
    // state equal to the expected one, and a missing state is a mismatch just like a wrong one.
    if (const auto code = query.find("code"); code != query.end()) {
        const auto state = query.find("state");
        if (state != query.end() && state->second == expected_state) {
            return answer(Kind::code, code->second, "200 OK", result_page_html(true, ""));
        }
        return answer(Kind::mismatch, "", "400 Bad Request", result_page_html(false, "Resposta inválida (state)."));
    }
    if (const auto error = query.find("error"); error != query.end()) {
        const auto description = query.find("error_description");
        // The description is preferred over the bare error code, and the same text becomes both
        // the failure value and the page's message.
        std::string message = description != query.end() ? description->second : error->second;
        std::string page = result_page_html(false, message);
        return answer(Kind::refused, std::move(message), "400 Bad Request", std::move(page));
    }
    // A request with neither code nor error gets 404 with an empty body and kind nothing.
    return answer(Kind::nothing, "", "404 Not Found", "");
}

std::string result_page_html(bool success, std::string_view message) {
    const std::string_view heading = success ? "Conta ligada" : "Não foi possível ligar a conta";
    // The success page ignores message; the failure message is escaped before insertion, and the
    // heading is always one of the two fixed texts.
    const std::string text = escape_text(success ? std::string_view("Pode fechar este separador e voltar ao orvalis.")
                                                 : message);
    std::string page =
        "<!doctype html><html lang=\"pt\"><head><meta charset=\"utf-8\"><title>orvalis</title></head>"
        "<body style=\"font-family:'Segoe UI',system-ui,sans-serif;background:#F3F5F7;color:#17202B;"
        "display:grid;place-items:center;height:100vh;margin:0\">"
        "<div style=\"text-align:center;max-width:420px\">"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"56\" height=\"56\" viewBox=\"0 0 1024 1024\">"
        "<rect x=\"48\" y=\"48\" width=\"928\" height=\"928\" rx=\"210\" fill=\"#2C447F\"/>"
        "<path d=\"M220 716A292 292 0 0 1 804 716\" fill=\"none\" stroke=\"#fff\" stroke-width=\"58\" "
        "stroke-linecap=\"round\"/>"
        "<circle cx=\"512\" cy=\"424\" r=\"96\" fill=\"#F5B544\"/></svg>"
        "<h1 style=\"font-weight:600;font-size:22px\">";
    page += heading;
    page += "</h1><p style=\"color:#5D6B7A\">";
    page += text;
    page += "</p></div></body></html>";
    return page;
}

}  // namespace orvalis::oauth
