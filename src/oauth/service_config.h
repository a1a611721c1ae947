#pragma once

#include <array>
#include <string_view>

namespace orvalis::config {

// Where the accounts' providers live. Program constants, never user settings; tests
// hand other values to oauth::Services.

// Google's OAuth 2.0 token endpoint.
inline constexpr std::string_view google_token_endpoint = "https://oauth2.googleapis.com/token";
// The sign-in's hosts: Google's authorisation and OpenID Connect user-info hosts and
// Microsoft Graph.
inline constexpr std::string_view google_authorization_origin = "https://accounts.google.com";
inline constexpr std::string_view google_userinfo_origin = "https://openidconnect.googleapis.com";
inline constexpr std::string_view microsoft_graph_origin = "https://graph.microsoft.com";
// Read-only calendars, calendar events, Gmail labels; asked after "openid email profile".
inline constexpr std::array<std::string_view, 3> google_api_scopes = {
    "https://www.googleapis.com/auth/calendar.readonly", "https://www.googleapis.com/auth/calendar.events",
    "https://www.googleapis.com/auth/gmail.labels"};
// The Microsoft identity platform; an authority is this, "/", the tenant and "/oauth2/v2.0".
inline constexpr std::string_view microsoft_identity_origin = "https://login.microsoftonline.com";
inline constexpr std::string_view microsoft_scope =
    "offline_access openid profile email User.Read Calendars.ReadWrite Mail.ReadBasic";

// The only hosts api_fetch sends a bearer token to: Google Calendar API v3, Gmail API
// v1, Microsoft Graph v1.0.
inline constexpr std::array<std::string_view, 3> api_hosts = {"www.googleapis.com", "gmail.googleapis.com",
                                                              "graph.microsoft.com"};

// Bound to every secret the data protection seals (the vault, the sharing key file).
inline constexpr std::string_view data_protection_entropy = "pt.orvalis.desktop/secrets";
static_assert(data_protection_entropy.size() == 26);

// The sharing service; shares are posted to this origin followed by "/api/v1/share/".
inline constexpr std::string_view vessora_origin = "https://vessora.pt";

}  // namespace orvalis::config
