#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace orvalis::oauth {

// What the loopback listener reads of one connection at most.
inline constexpr std::size_t redirect_request_limit = 16384;

inline constexpr std::string_view state_mismatch_text = "Resposta de autorização inválida";
inline constexpr std::string_view refused_prefix = "Autorização recusada: ";

// Whether reading can stop: at least 4 bytes, among them the blank line that ends the
// header block.
bool request_head_complete(std::string_view bytes);

// The query parameters of a request's target, read the way a browser's URL parser
// reads "http://localhost" followed by the target, percent-decoded with "+" as a
// space; a name given twice keeps its last value. Empty when the address does not
// parse.
std::map<std::string, std::string> redirect_query(std::string_view request_bytes);

// What one connection's request says about the sign-in, and what the browser is told.
struct RedirectDecision {
    enum class Kind { code, refused, mismatch, nothing };
    Kind kind = Kind::nothing;
    std::string value;   // the code, or the refusal's message
    std::string status;  // e.g. "404 Not Found"
    std::string body;    // the result page, or empty

    // The sign-in's failure text for refused and mismatch.
    std::string failure_text() const;
};

// Pure: the bytes of one request in, the decision out. The state is compared byte for
// byte.
RedirectDecision decide_redirect(std::string_view request_bytes, std::string_view expected_state);

// The one-line page the browser shows after the redirect.
std::string result_page_html(bool success, std::string_view message);

}  // namespace orvalis::oauth
