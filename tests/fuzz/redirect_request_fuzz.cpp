// libFuzzer target: one connection's bytes through the redirect listener's reading,
// checking that the decision agrees with the parameters it was made from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oauth/redirect_request.h"

namespace {

// Inputs carry any state they like, so comparing against this fixed value reaches both the
// matching and the mismatching decisions.
constexpr std::string_view expected_state = "expectedState0123456789abcdefABC";

void check(bool holds) {
    // __builtin_trap stops the run even in builds without assertions, so libFuzzer keeps the input
    // as a crash.
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvalis::oauth::RedirectDecision;
    // The listener never hands over more than its buffer.
    const std::string_view bytes(reinterpret_cast<const char*>(data),
                                 std::min(size, orvalis::oauth::redirect_request_limit));
    (void)orvalis::oauth::request_head_complete(bytes);
    const RedirectDecision decision = orvalis::oauth::decide_redirect(bytes, expected_state);
    // The query is parsed apart from decide_redirect and serves as the reference each decision
    // kind is checked against.
    const auto query = orvalis::oauth::redirect_query(bytes);
    const auto code = query.find("code");
    const auto state = query.find("state");
    const bool state_matches = state != query.end() && state->second == expected_state;
    switch (decision.kind) {
        case RedirectDecision::Kind::code:
            // A code decision needs a code parameter and a matching state, and must return exactly
            // that code value.
            check(code != query.end() && state_matches && decision.value == code->second);
            check(decision.status == "200 OK" && !decision.body.empty());
            break;
        case RedirectDecision::Kind::mismatch:
            check(code != query.end() && !state_matches && decision.status == "400 Bad Request");
            break;
        case RedirectDecision::Kind::refused:
            // Refused is allowed only with no code and exactly one error parameter.
            check(code == query.end() && query.count("error") == 1 && decision.status == "400 Bad Request");
            // The message is shown as text only.
            check(decision.body.find("<p style=\"color:#5D6B7A\">") != std::string::npos);
            // A '<' or '>' from the input reaching the body unescaped would most likely leave the
            // two counts unequal.
            check(std::count(decision.body.begin(), decision.body.end(), '<') ==
                  std::count(decision.body.begin(), decision.body.end(), '>'));
            break;
        case RedirectDecision::Kind::nothing:
            // Nothing means neither code nor error was present, answered with 404 and an empty
            // body.
            check(code == query.end() && query.count("error") == 0);
            check(decision.status == "404 Not Found" && decision.body.empty());
            break;
    }
    return 0;
}
