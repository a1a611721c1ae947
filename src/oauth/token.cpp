/*
 * Gets a usable access token for a stored account and refreshes it through the provider's token
 * endpoint when it is near expiry or the refresh is forced. valid_access_token takes vault_lock,
 * then token_under_lock reads the vault through read_token. It either answers with the stored
 * token, or posts a form-encoded refresh with post_token_request, whose answer read_token_response
 * parses strictly. store_refreshed then writes the new token and expiry back on the executor,
 * before the lock is released and the caller receives the token. A provider's error is reduced to
 * the status and the first line of its message.
 */
#include "oauth/token.h"

#include <algorithm>
#include <limits>

#include "core/guarded.h"
#include "core/json.h"
#include "http/http_text.h"
#include "oauth/service_config.h"
#include "oauth/strict_json.h"
#include "oauth/vault.h"

namespace orvalis::oauth {

namespace {

// The first line of a provider's message, without the carriage return that ended it.
std::string first_line(std::string_view text) {
    // For "bad\r\nmore" the result is "bad". The \r is dropped only when a newline followed it, so
    // text with no newline comes back whole.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::string(line);
}

// error_description, else error, when it is a text; else the whole body.
std::string provider_message(const std::string& body) {
    // Parses without exceptions: a body that is not a JSON object comes back whole. If
    // error_description is present but not a string, error is not tried and the whole body is
    // used.
    const Json parsed = Json::parse(body, nullptr, false);
    if (parsed.is_object()) {
        auto chosen = parsed.find("error_description");
        if (chosen == parsed.end()) chosen = parsed.find("error");
        if (chosen != parsed.end() && chosen->is_string()) return chosen->get<std::string>();
    }
    return body;
}

// Joins the pairs in their order as name=value separated by '&', with each side form-encoded, so
// the first pair of a refresh gives grant_type=refresh_token.
std::string form_body(const TokenForm& form) {
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) body.push_back('&');
        body += http::form_urlencode(name);
        body.push_back('=');
        body += http::form_urlencode(value);
    }
    return body;
}

// A Google account sends its client secret only when one is stored and non-empty; every other
// provider gets the fixed Microsoft scope instead.
TokenForm refresh_form(const Account& account) {
    TokenForm form = {{"grant_type", "refresh_token"},
                      {"refresh_token", account.refresh_token},
                      {"client_id", account.client_id}};
    if (account.provider == "google") {
        if (account.client_secret && !account.client_secret->empty()) {
            form.emplace_back("client_secret", *account.client_secret);
        }
    } else {
        form.emplace_back("scope", std::string(config::microsoft_scope));
    }
    return form;
}

}  // namespace

// Times before the epoch are clamped to 0.
std::int64_t unix_seconds(std::chrono::system_clock::time_point time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

std::int64_t unix_now() { return unix_seconds(std::chrono::system_clock::now()); }

// The tenant is trimmed, and a missing or blank one becomes "common"; a tenant of " abc " gives
// the origin followed by /abc/oauth2/v2.0.
std::string microsoft_authority(const Services& services, const std::optional<std::string>& tenant) {
    std::string chosen = tenant ? std::string(http::trim_unicode_space(*tenant)) : std::string();
    if (chosen.empty()) chosen = "common";
    return services.microsoft_identity_origin + "/" + chosen + "/oauth2/v2.0";
}

// access_token is required and must be a string; refresh_token and expires_in may be absent or
// null. The reply may also be an array in the order access_token, refresh_token, expires_in, and a
// repeated key fails.
Result<TokenResponse> read_token_response(std::string_view text) {
    auto document = parse_json_text(text);
    if (!document) return document.failure();
    NodeRecord record(*document, "TokenResponse", {"access_token", "refresh_token", "expires_in"});
    TokenResponse response;
    response.access_token = record.required_text("access_token");
    response.refresh_token = record.optional_text("refresh_token");
    response.expires_in = record.optional_u64("expires_in");
    record.finish();
    if (record.failed()) return record.failure();
    return response;
}

namespace {

// Decodes the body with the charset from Content-Type when there is one. Any status outside 200 to
// 299 fails; 400 with {"error":"invalid_grant"} gives "400 invalid_grant".
Result<TokenResponse> read_token_answer(const http::Answer& answer) {
    if (answer.body_error) return fail(*answer.body_error);
    const std::string* content_type = answer.header("Content-Type");
    const std::string body = http::decode_with_charset(
        answer.body, content_type ? http::content_type_charset(*content_type) : std::nullopt);
    if (answer.status < 200 || answer.status > 299) {
        return fail(std::to_string(answer.status) + " " + first_line(provider_message(body)));
    }
    return read_token_response(body);
}

}  // namespace

// An endpoint that does not parse is reported through done at once and nothing is sent. Otherwise
// endpoint and form are used up while the request is built, and done runs from the client's
// callback with the answer read inside guarded.
void post_token_request(http::HttpClient& client, const std::string& endpoint, const TokenForm& form,
                        TokenResponseDone done) {
    auto url = http::Url::parse(endpoint);
    if (!url) return done(url.failure());
    http::Request request{"POST", std::move(*url), {{"Content-Type", "application/x-www-form-urlencoded"}},
                          form_body(form), std::nullopt};
    client.send(std::move(request), [done = std::move(done)](Result<http::Answer> answer) {
        if (!answer) return done(answer.failure());
        done(guarded([&] { return read_token_answer(*answer); }));
    });
}

namespace {

// A refresh under way: the vault as read under the lock, and whose token it renews.
struct Refresh {
    // A copy of the vault, later edited and saved whole by store_refreshed.
    Vault vault;
    std::string account_id;
};

// The stored token, or none when it must be refreshed first (then `refresh`, `endpoint`
// and `form` are filled in).
Result<std::optional<std::string>> read_token(const Services& services, const std::string& account_id, bool force,
                                              Refresh& refresh, std::string& endpoint, TokenForm& form) {
    // Returns the stored token while more than refresh_margin seconds remain and force is off, so
    // a token with exactly refresh_margin seconds left is refreshed. Otherwise fills refresh,
    // endpoint and form and returns an empty optional.
    auto vault = load_vault(services);
    if (!vault) return vault.failure();
    auto found = vault->find(account_id);
    if (found == vault->end()) return fail("Conta não encontrada. Volte a ligá-la nas definições.");
    const Account& account = found->second;

    // Written so that no subtraction can overflow: a stored time far in the past is just expired.
    const std::int64_t now = services.clock();
    if (!force && account.expires_at > now && account.expires_at - now > refresh_margin) {
        return std::optional<std::string>(account.access_token);
    }
    // Any provider other than "google" is treated as Microsoft and uses the account's tenant.
    endpoint = account.provider == "google" ? services.google_token_endpoint
                                            : microsoft_authority(services, account.tenant) + "/token";
    form = refresh_form(account);
    // The vault is moved only once a refresh is certain; the early return above leaves refresh
    // untouched.
    refresh.vault = std::move(*vault);
    refresh.account_id = account_id;
    return std::optional<std::string>();
}

// A failed refresh names the account's email and the provider's reason, and the vault is not
// saved. On success the refresh token is replaced only when a new one arrives.
Result<std::string> store_refreshed(const Services& services, Refresh& refresh, const Result<TokenResponse>& refreshed) {
    // read_token found this account in this same vault copy, so at() finds it.
    Account& account = refresh.vault.at(refresh.account_id);
    if (!refreshed) {
        return fail("A sessão de " + account.email + " expirou (" + refreshed.error() + "). Volte a ligar a conta.");
    }
    account.access_token = refreshed->access_token;
    if (refreshed->refresh_token) account.refresh_token = *refreshed->refresh_token;
    const std::uint64_t lifetime = refreshed->expires_in.value_or(default_token_lifetime);
    const std::int64_t issued = services.clock();
    // A negative clock reading counts as 0, and the expiry saturates at the int64 maximum: issued
    // 100 with a lifetime of 3600 gives 3700, while any lifetime above the room left gives the
    // maximum.
    const auto room = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - std::max<std::int64_t>(issued, 0));
    account.expires_at = lifetime > room ? std::numeric_limits<std::int64_t>::max()
                                         : std::max<std::int64_t>(issued, 0) + static_cast<std::int64_t>(lifetime);
    // The new token goes out only once it is safely stored.
    if (Status saved = save_vault(services, refresh.vault); !saved) return fail(saved.error());
    return account.access_token;
}

// The whole read-refresh-save, with vault_lock held by the caller until `finish`.
void token_under_lock(Executor& executor, AppState& state, const Services& services, const std::string& account_id,
                      bool force, TokenDone finish) {
    // refresh is shared because the vault copy must outlive the reply and the executor task.
    // endpoint and form are read only while the request is built, so locals suffice.
    auto refresh = std::make_shared<Refresh>();
    std::string endpoint;
    TokenForm form;
    auto stored = guarded([&] { return read_token(services, account_id, force, *refresh, endpoint, form); });
    if (!stored) return finish(stored.failure());
    // A present value means the stored token is still good; an empty one means a refresh was
    // prepared.
    if (*stored) return finish(std::move(**stored));

    // executor and services are captured by reference and must outlive the request.
    post_token_request(*state.http_client, endpoint, form,
                       [&executor, &services, refresh, finish](Result<TokenResponse> refreshed) {
                           // Back on the workers: the vault is written where the rest of its work runs.
                           executor.post([&services, refresh, finish, refreshed = std::move(refreshed)] {
                               finish(guarded([&] { return store_refreshed(services, *refresh, refreshed); }));
                           });
                       });
}

}  // namespace

// Callers queue on vault_lock, so each one's read, refresh and save finish before the next reads
// the vault; two callers refreshing at once could otherwise save over each other's tokens.
void valid_access_token(Executor& executor, AppState& state, const Services& services, std::string account_id,
                        bool force, TokenDone done) {
    state.vault_lock.acquire(executor, [&executor, &state, &services, account_id = std::move(account_id), force,
                                        done = std::move(done)](FifoLock::Guard guard) {
        // The guard is moved into a shared pointer so the copyable completion can hold it until
        // the token is ready, whether at once or after the refresh.
        auto held = std::make_shared<FifoLock::Guard>(std::move(guard));
        token_under_lock(executor, state, services, account_id, force, [held, done](Result<std::string> token) {
            // The caller's next step (an API request) runs without the lock.
            held->release();
            done(std::move(token));
        });
    });
}

}  // namespace orvalis::oauth
