#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "http/http_client.h"
#include "app/app_state.h"
#include "app/host.h"
#include "oauth/services.h"

namespace orvalis::oauth {

// What a token endpoint answers.
struct TokenResponse {
    std::string access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::uint64_t> expires_in;
};

// A token endpoint's form: names and values, sent in this order.
using TokenForm = std::vector<std::pair<std::string, std::string>>;

// Without the access token's lifetime, it counts as one hour.
inline constexpr std::int64_t default_token_lifetime = 3600;

// Refreshed when this many seconds or fewer remain.
inline constexpr std::int64_t refresh_margin = 90;

// Unix seconds; 0 for any time before 1970.
std::int64_t unix_seconds(std::chrono::system_clock::time_point time);
std::int64_t unix_now();

// The identity platform's origin, "/", the trimmed tenant ("common" when absent or
// blank) and "/oauth2/v2.0".
std::string microsoft_authority(const Services& services, const std::optional<std::string>& tenant);

Result<TokenResponse> read_token_response(std::string_view text);

using TokenResponseDone = std::function<void(Result<TokenResponse>)>;

// Posts `form` to `endpoint`. A status outside 200-299 fails with the status, a space
// and the first line of the provider's message. An endpoint that is no address fails
// at once; the answer comes later through the client's executor.
void post_token_request(http::HttpClient& client, const std::string& endpoint, const TokenForm& form,
                        TokenResponseDone done);

using TokenDone = std::function<void(Result<std::string>)>;

// Hands `done` the access token to use now for the account, refreshed first when it is
// about to expire or when `force`; a refreshed token is saved before it is handed out.
// Returns at once: the vault is read and written on `executor` under vault_lock, held
// across the refresh request but by no thread while it waits, and released before
// `done` runs there. `executor`, `state` and `services` must outlive the call.
void valid_access_token(Executor& executor, AppState& state, const Services& services, std::string account_id,
                        bool force, TokenDone done);

}  // namespace orvalis::oauth
