#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "app/dispatcher.h"
#include "app/host.h"
#include "oauth/loopback.h"
#include "oauth/services.h"
#include "oauth/vault.h"

namespace orvalis::oauth {

inline constexpr std::string_view client_id_missing_text = "Indique o Client ID nas definições de integrações";
inline constexpr std::string_view unknown_provider_text = "Fornecedor desconhecido";
inline constexpr std::string_view sign_in_cancelled_text = "Ligação cancelada";
inline constexpr std::string_view browser_timeout_text = "Tempo esgotado à espera da autorização no browser";
inline constexpr std::string_view no_refresh_token_text = "O fornecedor não devolveu um refresh token";

// The arguments of oauth_connect.
struct SignInRequest {
    std::string provider;
    std::string client_id;
    std::optional<std::string> client_secret;
    std::optional<std::string> tenant;
};

// What the sign-in reaches besides Services: the providers' sign-in and user-info
// hosts, the Google scopes, its time limits and the link opener. Tests build their own.
struct SignInSettings {
    std::string google_authorization_origin;
    std::string google_userinfo_origin;
    std::string graph_origin;
    std::vector<std::string> google_api_scopes;
    std::chrono::milliseconds browser_wait_limit{std::chrono::minutes(10)};
    std::chrono::milliseconds read_limit{redirect_read_limit};
    // Opens the sign-in page; when empty, the desktop's default handler does, without
    // the allow-list of outside links.
    std::function<Status(const std::string& url)> open_browser;
};

SignInSettings default_sign_in_settings();

using SignInDone = std::function<void(Result<AccountSummary>)>;

// Opens the sign-in page on the calling thread, then returns; the wait for the browser,
// the exchange and the user info run on the HTTP client's event loop and hold no thread
// meanwhile, the storing runs on host.executor once vault_lock is free. `done` is called
// once: at once when the sign-in fails before the wait, else from one of those.
// `host`, `services` and `settings` must outlive the sign-in.
void run_oauth_flow(Host& host, const Services& services, const SignInSettings& settings, const SignInRequest& request,
                    SignInDone done);

// Ends the pending sign-in, if any.
void oauth_cancel(AppState& state);

// oauth_connect and oauth_cancel.
void register_sign_in_commands(Dispatcher& dispatcher, std::shared_ptr<const Services> services = nullptr,
                               std::shared_ptr<const SignInSettings> settings = nullptr);

}  // namespace orvalis::oauth
