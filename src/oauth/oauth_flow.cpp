/*
 * Runs one OAuth authorization-code sign-in with PKCE against Google or Microsoft through a
 * loopback redirect, then stores the resulting account in the vault. start_sign_in does the
 * synchronous part: it checks the client id, binds the listener, makes the verifier and state,
 * builds the authorization URL and opens it, then hands everything to a SignIn object. SignIn
 * waits on one strand for the redirect, a cancel or the time limit, exchanges the code for tokens,
 * fetches the user info, and writes the account under the vault lock. The pending sign-in's cancel
 * sender lives in host state, so oauth_cancel or a newer sign-in ends it.
 */
#include "oauth/oauth_flow.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <glib.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/guarded.h"
#include "http/error_text.h"
#include "http/http_text.h"
#include "app/app_commands.h"
#include "core/base64.h"
#include "oauth/service_config.h"
#include "oauth/strict_json.h"
#include "oauth/token.h"

namespace orvalis::oauth {

namespace {

constexpr std::string_view alphanumerics = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t verifier_length = 64;
constexpr std::size_t state_length = 32;
constexpr std::size_t fallback_key_length = 6;

// Throws when RAND_bytes does not return 1, so a caller never receives output from a failed draw;
// count must fit in an int.
void random_bytes(unsigned char* out, std::size_t count) {
    if (RAND_bytes(out, static_cast<int>(count)) != 1) throw std::runtime_error("gerador aleatório indisponível");
}

// Uniform over `range` (at most 256): bytes from the top partial block are drawn again.
std::size_t random_index(std::size_t range) {
    // accepted is the largest multiple of range not above 256; for the 62 alphanumerics that is
    // 248, so bytes 248 to 255 are drawn again and each character keeps exactly 4 byte values.
    const std::size_t accepted = 256 - 256 % range;
    for (;;) {
        unsigned char byte = 0;
        random_bytes(&byte, 1);
        if (byte < accepted) return byte % range;
    }
}

// Each character is drawn on its own; this serves the PKCE verifier, the state and the fallback
// account key.
std::string random_alphanumeric(std::size_t length) {
    std::string text;
    text.reserve(length);
    while (text.size() < length) text.push_back(alphanumerics[random_index(alphanumerics.size())]);
    return text;
}

// The S256 challenge: SHA-256 of the verifier's bytes, base64url-encoded; the token request later
// sends the verifier itself so the provider can repeat this computation.
std::string pkce_challenge(const std::string& verifier) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
    return base64url_encode(digest);
}

// Lowercases by GLib's Unicode rules, so non-ASCII letters in an address fold too; a null result
// gives an empty string, and the GLib buffer is freed in both cases.
std::string unicode_lower(const std::string& text) {
    gchar* lowered = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
    std::string out(lowered ? lowered : "");
    g_free(lowered);
    return out;
}

// Joins pairs as name=value with "&", form-encoding both sides; an empty list gives "".
std::string form_query(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string query;
    for (const auto& [name, value] : pairs) {
        if (!query.empty()) query.push_back('&');
        query += http::form_urlencode(name);
        query.push_back('=');
        query += http::form_urlencode(value);
    }
    return query;
}

// One-shot cancellation of one sign-in: completed once, by firing the sender or by
// dropping its last copy. The waiting sign-in is woken through `wake` while attached.
class CancelChannel {
public:
    // When the channel completed before this call, the new wake runs at once, so a cancel that
    // arrived before the wait began is not lost.
    void attach(std::function<void()> wake) {
        std::lock_guard guard(m_mutex);
        m_wake = std::move(wake);
        if (m_completed && m_wake) m_wake();
    }
    // After detach, a later complete only marks the channel; nothing is woken.
    void detach() {
        std::lock_guard guard(m_mutex);
        m_wake = nullptr;
    }
    // Only the first call marks the channel and wakes; every later call returns at once.
    void complete() {
        std::lock_guard guard(m_mutex);
        if (m_completed) return;
        m_completed = true;
        // Under the lock, so the receiver cannot go away while being woken.
        if (m_wake) m_wake();
    }

private:
    std::mutex m_mutex;
    bool m_completed = false;
    std::function<void()> m_wake;
};

// Holds the firing side of a channel; it cannot be copied, so it lives only behind the shared
// pointer made in make_sender, and its destructor completes the channel when the last holder goes.
class SenderToken {
public:
    explicit SenderToken(std::shared_ptr<CancelChannel> channel) : m_channel(std::move(channel)) {}
    SenderToken(const SenderToken&) = delete;
    SenderToken& operator=(const SenderToken&) = delete;
    ~SenderToken() { m_channel->complete(); }
    void fire() { m_channel->complete(); }

private:
    std::shared_ptr<CancelChannel> m_channel;
};

// Every copy of the returned lambda shares one token, so the channel completes on the first call
// or when the final copy is destroyed, whichever comes first.
CancelSender make_sender(std::shared_ptr<CancelChannel> channel) {
    auto token = std::make_shared<SenderToken>(std::move(channel));
    return [token] { token->fire(); };
}

// Per-provider endpoints and parameters; extra holds exactly two provider-specific query pairs
// that authorization_url appends after the common ones.
struct Provider {
    std::string authorization_endpoint;
    std::string token_endpoint;
    std::string redirect_uri;
    std::string scope;
    std::array<std::pair<std::string, std::string>, 2> extra;
    std::string userinfo_url;
    bool google = false;
};

std::optional<Provider> choose_provider(const Services& services, const SignInSettings& settings,
                                        const SignInRequest& request, std::uint16_t port) {
    Provider provider;
    if (request.provider == "google") {
        provider.google = true;
        provider.authorization_endpoint = settings.google_authorization_origin + "/o/oauth2/v2/auth";
        provider.token_endpoint = services.google_token_endpoint;
        provider.redirect_uri = "http://127.0.0.1:" + std::to_string(port);
        provider.scope = "openid email profile";
        for (const std::string& scope : settings.google_api_scopes) provider.scope += " " + scope;
        provider.extra = {{{"access_type", "offline"}, {"prompt", "consent select_account"}}};
        provider.userinfo_url = settings.google_userinfo_origin + "/v1/userinfo";
        return provider;
    }
    if (request.provider == "microsoft") {
        const std::string authority = microsoft_authority(services, request.tenant);
        provider.authorization_endpoint = authority + "/authorize";
        provider.token_endpoint = authority + "/token";
        provider.redirect_uri = "http://localhost:" + std::to_string(port);
        provider.scope = std::string(config::microsoft_scope);
        provider.extra = {{{"prompt", "select_account"}, {"response_mode", "query"}}};
        provider.userinfo_url = settings.graph_origin + "/v1.0/me?$select=displayName,mail,userPrincipalName";
        return provider;
    }
    return std::nullopt;
}

Result<std::string> authorization_url(const Provider& provider, const std::string& client_id, const std::string& state,
                                      const std::string& challenge) {
    auto endpoint = http::Url::parse(provider.authorization_endpoint);
    if (!endpoint) return endpoint.failure();
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"client_id", client_id},     {"redirect_uri", provider.redirect_uri},
        {"response_type", "code"},    {"scope", provider.scope},
        {"state", state},             {"code_challenge", challenge},
        {"code_challenge_method", "S256"}};
    pairs.insert(pairs.end(), provider.extra.begin(), provider.extra.end());
    std::string url = endpoint->text();
    if (url.find('?') == std::string::npos) {
        url.push_back('?');
    } else if (url.back() != '?' && url.back() != '&') {
        url.push_back('&');
    }
    return url + form_query(pairs);
}

// The last member of that name when it is a text, else "".
std::string text_member(const JsonNode& document, std::string_view key) {
    // Every member is scanned rather than stopping at the first match, so a repeated key resolves
    // to its last occurrence; anything that is not an object gives "".
    if (document.kind != JsonNode::Kind::object) return "";
    std::string found;
    for (const JsonNode::Member& member : document.members) {
        if (member.key == key) found = member.value.kind == JsonNode::Kind::string ? member.value.text : "";
    }
    return found;
}

// A missing expires_in falls back to default_token_lifetime, a negative clock counts as 0, and a
// sum past the int64 maximum saturates to it. Example: now 1000 with expires_in 3600 gives 4600;
// now -50 gives 3600.
std::int64_t expiry_after(std::int64_t now, std::optional<std::uint64_t> expires_in) {
    const std::uint64_t lifetime = expires_in.value_or(default_token_lifetime);
    const std::int64_t base = std::max<std::int64_t>(now, 0);
    const auto room = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() - base);
    return lifetime > room ? std::numeric_limits<std::int64_t>::max() : base + static_cast<std::int64_t>(lifetime);
}

using Strand = asio::strand<asio::any_io_executor>;

// The account from the user info of a completed exchange.
Result<Account> account_from(const Services& services, const SignInRequest& request, const std::string& client_id,
                             const std::optional<std::string>& secret, bool google, const TokenResponse& tokens,
                             const Result<http::Answer>& answer) {
    // A transport failure or a body read error ends here, before any parsing.
    if (!answer) return answer.failure();
    if (answer->body_error) return fail(*answer->body_error);
    // The status is not looked at: an error object simply carries no address.
    auto document = parse_json_text(answer->body);
    if (!document) return fail(http::error_chain_text({"error decoding response body", {document.error()}}));

    std::string email;
    std::string name;
    // Google's user info names the fields email and name; Graph gives mail, falling back to
    // userPrincipalName, and displayName.
    if (google) {
        email = text_member(*document, "email");
        name = text_member(*document, "name");
    } else {
        email = text_member(*document, "mail");
        if (email.empty()) email = text_member(*document, "userPrincipalName");
        name = text_member(*document, "displayName");
    }
    // With no address, the key becomes "conta-" plus six random alphanumerics, so each such
    // sign-in gets a fresh id instead of replacing another account without an address.
    const std::string key = email.empty() ? "conta-" + random_alphanumeric(fallback_key_length) : email;

    Account account;
    account.id = request.provider + ":" + unicode_lower(key);
    account.provider = request.provider;
    account.email = key;
    account.name = name;
    account.client_id = client_id;
    account.client_secret = secret;
    account.tenant = request.tenant;
    // Read without a check: ask_user_info fails before sending the user-info request when no
    // refresh token came back.
    account.refresh_token = *tokens.refresh_token;
    account.access_token = tokens.access_token;
    // The expiry counts from services.clock() when the user info arrives, not from when the token
    // was issued.
    account.expires_at = expiry_after(services.clock(), tokens.expires_in);
    return account;
}

// One sign-in from its browser wait to its end. The wait's handlers all run on one
// strand, so the redirect, the cancel and the time limit never race one another: the
// first to arrive decides. Nothing holds a thread while the user is in the browser.
class SignIn : public std::enable_shared_from_this<SignIn> {
public:
    // m_limit is built on the same strand, so its handler is serialized with the redirect and
    // cancel handlers.
    SignIn(Host& host, const Services& services, const SignInSettings& settings, SignInRequest request,
           std::string client_id, std::optional<std::string> secret, const Strand& strand,
           asio::ip::tcp::acceptor listener, Provider provider, std::string verifier,
           std::shared_ptr<CancelChannel> cancel, SignInDone done)
        : m_host(host),
          m_services(services),
          m_settings(settings),
          m_request(std::move(request)),
          m_client_id(std::move(client_id)),
          m_secret(std::move(secret)),
          m_strand(strand),
          m_listener(std::move(listener)),
          m_limit(strand),
          m_provider(std::move(provider)),
          m_verifier(std::move(verifier)),
          m_cancel(std::move(cancel)),
          m_done(std::move(done)) {}
    SignIn(const SignIn&) = delete;
    SignIn& operator=(const SignIn&) = delete;

    void begin(std::string state) {
        // Posting moves the wait's setup onto the strand although start_sign_in runs on the
        // caller's thread; shared_from_this needs the object to be owned by a shared_ptr, as
        // start_sign_in makes it.
        asio::post(m_strand, [self = shared_from_this(), state = std::move(state)]() mutable {
            self->wait_for_browser(std::move(state));
        });
    }

private:
    void wait_for_browser(std::string state) {
        // The limit's handler keeps the sign-in alive until something decides.
        m_limit.expires_after(m_settings.browser_wait_limit);
        m_limit.async_wait([self = shared_from_this()](const asio::error_code& error) {
            // decide cancels the timer, which reports operation_aborted; that must not count as a
            // timeout.
            if (error == asio::error::operation_aborted) return;
            self->decide(fail(std::string(browser_timeout_text)));
        });
        // The redirect and cancel callbacks hold only weak references, so after decide has
        // cancelled the timer, only the exchange's own captures keep the sign-in alive.
        const std::weak_ptr<SignIn> weak = weak_from_this();
        m_wait = wait_for_redirect(m_listener, std::move(state), m_settings.read_limit,
                                   [weak](Result<std::string> outcome) {
                                       if (auto self = weak.lock()) self->decide(std::move(outcome));
                                   });
        // The wake runs on whichever thread completes the channel, possibly inside the channel's
        // lock, so it only posts; the decision itself is taken on the strand.
        m_cancel->attach([weak, strand = m_strand] {
            asio::post(strand, [weak] {
                if (auto self = weak.lock()) self->decide(fail(std::string(sign_in_cancelled_text)));
            });
        });
    }

    // Only the first outcome counts; later ones from the other two sources return at once. Every
    // other source is stopped and the port released before the result is acted on.
    void decide(Result<std::string> code) {
        if (m_decided) return;
        m_decided = true;
        m_cancel->detach();
        m_wait.stop();
        m_limit.cancel();
        // The listener closes here, before any network request.
        asio::error_code ignored;
        m_listener.close(ignored);
        if (!code) return finish(code.failure());
        // A failure in starting the exchange goes straight to finish; failures of the token
        // request itself come back through its callback.
        const Status sent = guarded([&]() -> Status {
            exchange(*code);
            return {};
        });
        if (!sent) finish(fail(sent.error()));
    }

    void exchange(const std::string& code) {
        // The redirect_uri must equal the one in the authorization URL, which is why both come
        // from the same Provider. Google gets the client secret only when one was given; Microsoft
        // gets the scope again instead.
        TokenForm form = {{"grant_type", "authorization_code"},
                          {"code", code},
                          {"redirect_uri", m_provider.redirect_uri},
                          {"client_id", m_client_id},
                          {"code_verifier", m_verifier}};
        if (m_provider.google) {
            if (m_secret) form.emplace_back("client_secret", *m_secret);
        } else {
            form.emplace_back("scope", std::string(config::microsoft_scope));
        }
        // The callback's shared pointer keeps the sign-in alive until the token response arrives.
        post_token_request(*m_host.state.http_client, m_provider.token_endpoint, form,
                           [self = shared_from_this()](Result<TokenResponse> tokens) {
                               const Status asked = guarded([&]() -> Status { return self->ask_user_info(tokens); });
                               if (!asked) self->finish(fail(asked.error()));
                           });
    }

    Status ask_user_info(const Result<TokenResponse>& tokens) {
        // Fails without sending when the token request failed or returned no refresh token, since
        // the stored account needs one; the access token is sent as a Bearer header.
        if (!tokens) return tokens.failure();
        if (!tokens->refresh_token) return fail(std::string(no_refresh_token_text));
        auto userinfo_url = http::Url::parse(m_provider.userinfo_url);
        if (!userinfo_url) return userinfo_url.failure();
        http::Request userinfo{"GET", std::move(*userinfo_url), {{"Authorization", "Bearer " + tokens->access_token}},
                               std::nullopt, std::nullopt};
        m_host.state.http_client->send(std::move(userinfo),
                                       [self = shared_from_this(), tokens = *tokens](Result<http::Answer> answer) {
                                           // finish receives either the built account or the
                                           // failure from account_from.
                                           self->finish(guarded([&] {
                                               return account_from(self->m_services, self->m_request,
                                                                   self->m_client_id, self->m_secret,
                                                                   self->m_provider.google, tokens, answer);
                                           }));
                                       });
        return {};
    }

    // The vault lock only now, after every network request.
    void finish(Result<Account> account) {
        // m_done is swapped out on first use, so any later finish does nothing and done runs once.
        if (!m_done) return;
        SignInDone done = std::exchange(m_done, nullptr);
        // Failures answer at once, without waiting for the vault lock.
        if (!account) return done(account.failure());
        // Copied into locals so the lock callback reaches the host and services directly instead
        // of through this sign-in.
        Host& host = m_host;
        const Services& services = m_services;
        host.state.vault_lock.acquire(
            host.executor, [&host, &services, account = std::move(*account), done = std::move(done)](FifoLock::Guard guard) {
                // Load, replace one entry and save all happen while the guard is held, so no other
                // vault user can interleave between the load and the save.
                const Status saved = guarded([&]() -> Status {
                    auto vault = load_vault(services);
                    if (!vault) return vault.failure();
                    // Same provider and address in any case: the same id, replaced whole.
                    (*vault)[account.id] = account;
                    return save_vault(services, *vault);
                });
                // The lock is released before done and before the window is shown, so neither runs
                // while the next vault user waits.
                guard.release();
                if (!saved) {
                    done(fail(saved.error()));
                    return;
                }
                // The main window is brought forward only after a successful save.
                show_main_window(host.desktop);
                done(AccountSummary{account.id, account.provider, account.email, account.name});
            });
    }

    Host& m_host;
    const Services& m_services;
    const SignInSettings& m_settings;
    const SignInRequest m_request;
    const std::string m_client_id;
    const std::optional<std::string> m_secret;
    Strand m_strand;
    asio::ip::tcp::acceptor m_listener;
    asio::steady_timer m_limit;
    RedirectWait m_wait;  // after the listener it serves, so it stops first
    const Provider m_provider;
    const std::string m_verifier;
    std::shared_ptr<CancelChannel> m_cancel;
    SignInDone m_done;
    bool m_decided = false;
};

// Everything up to the browser wait, on the calling thread; fails before it starts.
Status start_sign_in(Host& host, const Services& services, const SignInSettings& settings,
                     const SignInRequest& request, SignInDone& done) {
    // Space around the id is dropped, so an id of only white space counts as missing.
    std::string client_id(http::trim_unicode_space(request.client_id));
    if (client_id.empty()) return fail(std::string(client_id_missing_text));
    std::optional<std::string> secret;
    if (request.client_secret) {
        const std::string_view trimmed = http::trim_unicode_space(*request.client_secret);
        // A secret of only white space becomes none, so no client_secret is sent for it.
        if (!trimmed.empty()) secret = std::string(trimmed);
    }

    // The strand sits on the HTTP client's executor, so the redirect wait and the later HTTP
    // callbacks share its event loop.
    const Strand strand = asio::make_strand(host.state.http_client->executor());
    auto listener = bind_loopback_listener(strand);
    if (!listener) return listener.failure();
    asio::error_code port_error;
    // The port comes from the bound listener, so redirect_uri names the port actually chosen.
    const std::uint16_t port = listener->local_endpoint(port_error).port();
    if (port_error) return fail(port_error.message());

    // The verifier stays with the sign-in for the token request; only its challenge goes to the
    // browser.
    std::string verifier = random_alphanumeric(verifier_length);
    const std::string challenge = pkce_challenge(verifier);
    // The state travels in the authorization URL and must come back unchanged in the redirect.
    std::string state = random_alphanumeric(state_length);

    auto provider = choose_provider(services, settings, request, port);
    if (!provider) return fail(std::string(unknown_provider_text));

    auto url = authorization_url(*provider, client_id, state, challenge);
    if (!url) return url.failure();
    // A failure to open the page ends the sign-in here; the listener closes when it goes out of
    // scope.
    const Status opened = settings.open_browser ? settings.open_browser(*url) : host.desktop.open_uri(*url);
    if (!opened) return fail(opened.error());

    auto cancel = std::make_shared<CancelChannel>();
    // done is moved only here, after every check that can fail, so until this point run_oauth_flow
    // still holds it and answers failures itself.
    auto sign_in = std::make_shared<SignIn>(host, services, settings, request, std::move(client_id), std::move(secret),
                                            strand, std::move(*listener), std::move(*provider), std::move(verifier),
                                            cancel, std::move(done));
    // Replacing the sender stored before drops it, which ends that sign-in.
    host.state.pending_oauth.set(make_sender(cancel));
    // begin runs after the sender is stored, so a cancel issued in between completes the channel
    // and attach replays it.
    sign_in->begin(std::move(state));
    return {};
}

}  // namespace

// The origins and Google scopes come from config; the time limits and open_browser keep their
// member defaults, so the desktop's handler opens the page.
SignInSettings default_sign_in_settings() {
    SignInSettings settings;
    settings.google_authorization_origin = std::string(config::google_authorization_origin);
    settings.google_userinfo_origin = std::string(config::google_userinfo_origin);
    settings.graph_origin = std::string(config::microsoft_graph_origin);
    for (std::string_view scope : config::google_api_scopes) settings.google_api_scopes.emplace_back(scope);
    return settings;
}

void run_oauth_flow(Host& host, const Services& services, const SignInSettings& settings, const SignInRequest& request,
                    SignInDone done) {
    const Status started = guarded([&]() -> Status { return start_sign_in(host, services, settings, request, done); });
    // Until the wait begins, `done` is still here; a failure before then answers at once.
    if (!started && done) done(fail(started.error()));
}

void oauth_cancel(AppState& state) {
    // Taken and fired under the field's lock, so a sign-in storing its sender meanwhile
    // cannot slip between the two; firing an ended sign-in's sender does nothing.
    state.pending_oauth.with([](std::optional<CancelSender>& pending) {
        std::optional<CancelSender> sender = std::exchange(pending, std::nullopt);
        if (sender && *sender) (*sender)();
    });
}

void register_sign_in_commands(Dispatcher& dispatcher, std::shared_ptr<const Services> services,
                               std::shared_ptr<const SignInSettings> settings) {
    // Missing services or settings fall back to defaults built once here and shared by every later
    // call of the commands.
    if (!services) services = std::make_shared<const Services>(default_services());
    if (!settings) settings = std::make_shared<const SignInSettings>(default_sign_in_settings());

    dispatcher.add({"oauth_connect", CommandKind::deferred, nullptr,
                    [services, settings](Host& host, ArgReader& args, Completion done) {
                        // All arguments are read before failed is checked once; any read failure
                        // answers done without starting a sign-in.
                        SignInRequest request;
                        request.provider = args.required<std::string>("provider");
                        request.client_id = args.required<std::string>("clientId");
                        request.client_secret = args.optional<std::string>("clientSecret");
                        request.tenant = args.optional<std::string>("tenant");
                        if (args.failed()) {
                            done(args.failure());
                            return;
                        }
                        run_oauth_flow(host, *services, *settings, request,
                                       [done](Result<AccountSummary> summary) {
                                           if (!summary) {
                                               done(summary.failure());
                                               return;
                                           }
                                           // Only a successful summary is turned into JSON;
                                           // failures pass through unchanged.
                                           done(to_json(*summary));
                                       });
                    }});
    dispatcher.add({"oauth_cancel", CommandKind::sync, [](Host& host, ArgReader& args) -> Result<Json> {
                        // A failed reader still answers with its failure; otherwise the result is
                        // JSON null whether or not a sign-in was pending.
                        if (args.failed()) return args.failure();
                        oauth_cancel(host.state);
                        return Json(nullptr);
                    }});
}

}  // namespace orvalis::oauth
