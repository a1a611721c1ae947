/*
 * Exercises the OAuth sign-in flow end to end. run_oauth_flow runs on fixture-owned threads
 * against a fake desktop, a local HTTP server that answers token and user-info requests, and a
 * link opener that queues each sign-in page URL instead of opening a browser. Tests take the
 * queued page with next_page and act as the browser by connecting to the loopback port in its
 * redirect_uri and sending a GET with code and state. They then check the page parameters, the
 * server's recorded requests, the stored vault and the desktop log. Helpers decode form encoding
 * and recompute the S256 code challenge so the page and the token exchange can be tied together.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <thread>

#include "account_test_support.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "oauth/oauth_flow.h"
#include "raw_http_client.h"
#include "support/fake_desktop.h"
#include "waited_reply.h"
#include "worker_test_support.h"

namespace orvalis::oauth {
namespace {

using namespace std::chrono_literals;
using testing::AccountWorld;
using testing::ReceivedRequest;
using testing::Reply;
using testing::respond;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Expected Microsoft scope. The page carries it, and so does the tail of the Microsoft token form.
const std::string ms_scope = "offline_access openid profile email User.Read Calendars.ReadWrite Mail.ReadBasic";
// The base Google scopes followed by the three API scopes the fixture puts in
// settings.google_api_scopes, in the same order.
const std::string google_scope =
    "openid email profile https://apis.example/auth/calendar.readonly https://apis.example/auth/calendar.events "
    "https://apis.example/auth/gmail.labels";

// Reverses form encoding: '+' becomes a space and %XX becomes the byte with that hex value, so
// "a%2Fb+c" gives "a/b c". A '%' without two characters after it is copied as is.
std::string form_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Splits on '&' and then on the first '=', keeping order and duplicates. A pair without '=' gets
// an empty value, and an empty query gives no pairs.
Pairs form_pairs(std::string_view query) {
    Pairs pairs;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const std::size_t equals = pair.find('=');
        pairs.emplace_back(form_decode(pair.substr(0, equals)),
                           equals == std::string_view::npos ? "" : form_decode(pair.substr(equals + 1)));
        // When no '&' is left, the view is emptied, which ends the loop.
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return pairs;
}

// Returns the first match. The "<missing>" sentinel makes an absent parameter fail comparisons
// visibly instead of matching an expected empty string.
std::string value_of(const Pairs& pairs, std::string_view name) {
    for (const auto& [key, value] : pairs) {
        if (key == name) return value;
    }
    return "<missing>";
}

// Keeps order and duplicates, so a comparison against an expected list also catches extra or
// reordered parameters.
std::vector<std::string> names_of(const Pairs& pairs) {
    std::vector<std::string> names;
    for (const auto& pair : pairs) names.push_back(pair.first);
    return names;
}

// True for an empty string. The cast to unsigned char keeps bytes above 0x7F out of the negative
// range, which isalnum does not accept.
bool is_alphanumeric(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// SHA-256 of the verifier, then base64url with no padding. The 32-byte digest has 256 bits: 42
// six-bit groups use 252 of them, and the last 4 bits give a 43rd character, the length the main
// test checks.
std::string s256(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int pending = 0;
    for (const unsigned char byte : digest) {
        // Old high bits pile up in the 32-bit word, but at most 13 pending bits are ever needed,
        // and the 0x3F mask picks only the current group.
        bits = (bits << 8) | byte;
        pending += 8;
        while (pending >= 6) out.push_back(alphabet[(bits >> (pending -= 6)) & 0x3F]);
    }
    // The leftover bits are shifted up to fill a six-bit group, with zeros below them.
    if (pending > 0) out.push_back(alphabet[(bits << (6 - pending)) & 0x3F]);
    return out;
}

// Counts the entries in /proc/self/fd. The iterator's own descriptor is counted on every call
// alike, so before and after counts still compare equal.
std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The sign-in page as the browser got it.
struct OpenedPage {
    // The full URL handed to the link opener.
    std::string url;
    // The page's query parameters, decoded and in order.
    Pairs query;
    // The loopback port taken from redirect_uri. It stays 0 when next_page timed out.
    std::uint16_t port = 0;
    std::string param(std::string_view name) const { return value_of(query, name); }
};

// Fixture. host is declared after desktop, world and workers because it is built from them, and
// members are constructed in declaration order.
struct SignInTest : ::testing::Test {
    AccountWorld world;
    testing::FakeDesktop desktop;
    testing::TestPool workers{2};
    Host host{desktop, *world.state, workers};
    SignInSettings settings;

    // Guards opened. opened_changed wakes next_page when the opener queues a URL.
    std::mutex mutex;
    std::condition_variable opened_changed;
    std::deque<std::string> opened;
    std::function<void()> while_opening;  // runs inside the link opener
    // The expires_in of 1800 is why the main test expects expires_at to be world.now + 1800.
    std::string token_body = R"({"access_token":"access-new","refresh_token":"refresh-new","expires_in":1800})";
    // Status codes and bodies are fields so each case can change what the server answers before it
    // starts a sign-in.
    int token_status = 200;
    // Read by either provider.
    std::string userinfo_body =
        R"({"email":"ana@example.com","name":"Ana","mail":"ana@example.com","displayName":"Ana"})";
    int userinfo_status = 200;
    // One thread per start call. They are joined only in the destructor.
    std::vector<std::thread> flows;

    // Only the token and user-info origins point at the local server. The Google authorization
    // origin only has to appear as the page prefix, because no page is ever fetched.
    SignInTest() {
        settings.google_authorization_origin = "https://accounts.example";
        settings.google_userinfo_origin = world.server.origin("localhost");
        settings.graph_origin = world.server.origin("localhost");
        settings.google_api_scopes = {"https://apis.example/auth/calendar.readonly",
                                      "https://apis.example/auth/calendar.events",
                                      "https://apis.example/auth/gmail.labels"};
        // The hook runs before the URL is queued, so it acts before any test can see the page.
        settings.open_browser = [this](const std::string& url) -> Status {
            if (while_opening) while_opening();
            {
                std::lock_guard guard(mutex);
                opened.push_back(url);
            }
            opened_changed.notify_all();
            return {};
        };
        // Any target containing "/token" gets the token reply. Every other request gets the
        // user-info reply, for both providers.
        world.serve([this](const ReceivedRequest& request) -> Reply {
            if (request.target.find("/token") != std::string::npos) {
                return respond(token_status, token_body, {{"Content-Type", "application/json"}});
            }
            return respond(userinfo_status, userinfo_body, {{"Content-Type", "application/json"}});
        });
    }

    // Cancelling first lets a flow still waiting for the browser deliver its result. Without it,
    // join would block on that thread. Workers are drained last.
    ~SignInTest() override {
        oauth_cancel(*world.state);
        for (auto& flow : flows) flow.join();
        workers.drain();
    }

    // The promise sits in a shared_ptr so the thread lambda and the completion callback can both
    // hold it by copy even though std::promise is move-only.
    std::future<Result<AccountSummary>> start(SignInRequest request) {
        auto promise = std::make_shared<std::promise<Result<AccountSummary>>>();
        auto answer = promise->get_future();
        flows.emplace_back([this, request, promise] {
            run_oauth_flow(host, world.services, settings, request,
                           [promise](Result<AccountSummary> result) { promise->set_value(std::move(result)); });
        });
        return answer;
    }

    // Blocks until the flow ends. It suits cases that fail before any page opens.
    Result<AccountSummary> run(SignInRequest request) { return start(std::move(request)).get(); }

    // Waits for the next sign-in page the program opens.
    OpenedPage next_page() {
        // Returns an empty page with port 0 after 10 seconds without a URL, so a missing page
        // shows up as a failed assertion rather than a hang.
        std::unique_lock guard(mutex);
        if (!opened_changed.wait_for(guard, 10s, [&] { return !opened.empty(); })) return {};
        OpenedPage page;
        page.url = opened.front();
        opened.pop_front();
        // Parses the text after '?'. If there is no '?', npos + 1 wraps to 0 and the whole URL is
        // parsed.
        page.query = form_pairs(std::string_view(page.url).substr(page.url.find('?') + 1));
        const std::string redirect = page.param("redirect_uri");
        page.port = static_cast<std::uint16_t>(std::stoi(redirect.substr(redirect.rfind(':') + 1)));
        return page;
    }

    // The browser's redirect; answers the status line.
    static std::string redirect(const OpenedPage& page, const std::string& query) {
        // "refused" means nothing listens on the port any more. Tests use this to check that the
        // flow closed its listener.
        const int fd = testing::connect_to(page.port);
        if (fd < 0) return "refused";
        testing::send_all(fd, "GET /?" + query + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        const std::string answer = testing::read_to_end(fd);
        ::close(fd);
        // Keeps only the status line, for example "HTTP/1.1 200 OK".
        return answer.substr(0, answer.find("\r\n"));
    }

    static std::string approve(const OpenedPage& page, const std::string& code = "the-code") {
        // Echoes the page's own state, so the redirect passes the state check.
        return redirect(page, "code=" + code + "&state=" + page.param("state"));
    }

    // Starts a sign-in, plays the browser's approval and waits for the end.
    Result<AccountSummary> sign_in_approved(SignInRequest request, OpenedPage* seen = nullptr) {
        auto answer = start(std::move(request));
        const OpenedPage page = next_page();
        EXPECT_EQ(approve(page), "HTTP/1.1 200 OK");
        if (seen) *seen = page;
        return answer.get();
    }

    // Polls for up to 1000 × 5 ms, about five seconds, until the flow has stored its cancel
    // sender. An ended sign-in leaves its sender stored, so this proves a wait began only when
    // nothing was stored before.
    bool waiting_for_browser() {
        for (int i = 0; i < 1000; ++i) {
            if (world.state->pending_oauth.get()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    std::vector<ReceivedRequest> requests_with(std::string_view part) const {
        std::vector<ReceivedRequest> found;
        for (const ReceivedRequest& request : world.server.requests()) {
            if (request.target.find(part) != std::string::npos) found.push_back(request);
        }
        return found;
    }

    // A missing vault file and a vault with no accounts both count as empty.
    bool vault_is_empty() { return !std::filesystem::exists(world.vault_file()) || world.stored().empty(); }
};

SignInRequest google(std::optional<std::string> secret = std::nullopt) {
    // The client id has a leading space and a trailing tab, so the checks on the page and the
    // vault prove it is trimmed to "google-client".
    return SignInRequest{"google", " google-client\t", std::move(secret), std::nullopt};
}

SignInRequest microsoft(std::optional<std::string> tenant = std::nullopt,
                        std::optional<std::string> secret = std::nullopt) {
    return SignInRequest{"microsoft", "ms-client", std::move(secret), std::move(tenant)};
}

// Table-driven. Each case runs a full approved sign-in, then checks the page, the two server
// requests in order, and the stored account.
TEST_F(SignInTest, SendsEachProvidersPageAndExchangeAndStoresTheAccount) {
    struct Case {
        std::string name;
        SignInRequest request;
        std::string page_prefix;
        std::string redirect_host;
        // Listed after the seven parameters every page carries.
        Pairs extra;  // the two last parameters of the page
        std::string token_target;
        Pairs form_tail;  // after code_verifier
        // The trimmed secret, or nullopt when the secret is blank or absent.
        std::optional<std::string> stored_secret;
    };
    const std::string ms = world.server.origin("localhost") + "/ms/";
    const Case cases[] = {
        {"google with secret", google(" g-secret "), "https://accounts.example/o/oauth2/v2/auth?", "127.0.0.1",
         {{"access_type", "offline"}, {"prompt", "consent select_account"}}, "/google/token",
         {{"client_secret", "g-secret"}}, "g-secret"},
        {"google blank secret", google(" \t "), "https://accounts.example/o/oauth2/v2/auth?", "127.0.0.1",
         {{"access_type", "offline"}, {"prompt", "consent select_account"}}, "/google/token", {}, std::nullopt},
        {"google no secret", google(), "https://accounts.example/o/oauth2/v2/auth?", "127.0.0.1",
         {{"access_type", "offline"}, {"prompt", "consent select_account"}}, "/google/token", {}, std::nullopt},
        {"microsoft with secret", microsoft(std::nullopt, " ms-secret"), ms + "common/oauth2/v2.0/authorize?",
         "localhost", {{"prompt", "select_account"}, {"response_mode", "query"}}, "/ms/common/oauth2/v2.0/token",
         {{"scope", ms_scope}}, "ms-secret"},
        {"microsoft blank tenant", microsoft("  "), ms + "common/oauth2/v2.0/authorize?", "localhost",
         {{"prompt", "select_account"}, {"response_mode", "query"}}, "/ms/common/oauth2/v2.0/token",
         {{"scope", ms_scope}}, std::nullopt},
        {"microsoft tenant", microsoft("contoso"), ms + "contoso/oauth2/v2.0/authorize?", "localhost",
         {{"prompt", "select_account"}, {"response_mode", "query"}}, "/ms/contoso/oauth2/v2.0/token",
         {{"scope", ms_scope}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Earlier cases leave their requests recorded, so this count lets each case index only the
        // two it caused.
        const std::size_t before = world.server.requests().size();
        OpenedPage page;
        auto summary = sign_in_approved(c.request, &page);
        ASSERT_TRUE(summary) << c.name << ": " << summary.error();

        EXPECT_EQ(page.url.rfind(c.page_prefix, 0), 0u) << c.name << ": " << page.url;
        const bool is_google = c.request.provider == "google";
        std::vector<std::string> names = {"client_id", "redirect_uri", "response_type", "scope", "state",
                                          "code_challenge", "code_challenge_method"};
        for (const auto& pair : c.extra) names.push_back(pair.first);
        EXPECT_EQ(names_of(page.query), names) << c.name;
        const std::string redirect_uri = "http://" + c.redirect_host + ":" + std::to_string(page.port);
        EXPECT_EQ(page.param("client_id"), is_google ? "google-client" : "ms-client") << c.name;
        EXPECT_EQ(page.param("redirect_uri"), redirect_uri) << c.name;
        EXPECT_EQ(page.param("response_type"), "code") << c.name;
        EXPECT_EQ(page.param("scope"), is_google ? google_scope : ms_scope) << c.name;
        EXPECT_EQ(page.param("code_challenge_method"), "S256") << c.name;
        for (const auto& [name, value] : c.extra) EXPECT_EQ(page.param(name), value) << c.name << " " << name;
        const std::string state = page.param("state");
        // The state must be 32 alphanumeric characters.
        EXPECT_EQ(state.size(), 32u) << c.name;
        EXPECT_TRUE(is_alphanumeric(state)) << c.name;
        // The page's encoding writes spaces as "+".
        EXPECT_NE(page.url.find(is_google ? "&scope=openid+email+profile+https%3A%2F%2F" : "&scope=offline_access+openid"),
                  std::string::npos)
            << c.name;

        // Exactly two new requests: the code exchange first, then the user-info call.
        const auto all = world.server.requests();
        ASSERT_EQ(all.size(), before + 2) << c.name;
        const ReceivedRequest& exchange = all[before];
        EXPECT_EQ(exchange.method, "POST") << c.name;
        EXPECT_EQ(exchange.target, c.token_target) << c.name;
        const Pairs form = form_pairs(exchange.body);
        // The verifier is random, so it is read from the form itself and then checked against the
        // page's challenge. That ties the page and the exchange to one verifier.
        const std::string verifier = value_of(form, "code_verifier");
        Pairs expected_form = {{"grant_type", "authorization_code"},
                               {"code", "the-code"},
                               {"redirect_uri", redirect_uri},
                               {"client_id", page.param("client_id")},
                               {"code_verifier", verifier}};
        // Google appends client_secret only when a non-blank secret was given. For Microsoft the
        // tail is the scope alone, even in the case whose secret is still stored.
        expected_form.insert(expected_form.end(), c.form_tail.begin(), c.form_tail.end());
        EXPECT_EQ(form, expected_form) << c.name;
        EXPECT_EQ(verifier.size(), 64u) << c.name;
        EXPECT_TRUE(is_alphanumeric(verifier)) << c.name;
        EXPECT_EQ(page.param("code_challenge"), s256(verifier)) << c.name;
        EXPECT_EQ(page.param("code_challenge").size(), 43u) << c.name;

        const ReceivedRequest& userinfo = all[before + 1];
        EXPECT_EQ(userinfo.method, "GET") << c.name;
        EXPECT_EQ(userinfo.target, is_google ? "/v1/userinfo" : "/v1.0/me?$select=displayName,mail,userPrincipalName")
            << c.name;
        // The user-info call carries the access token that the exchange just returned.
        EXPECT_EQ(*userinfo.header("Authorization"), "Bearer access-new") << c.name;

        // The key is the provider, a colon and the email. In these cases the email is already
        // lower case.
        const std::string id = c.request.provider + ":ana@example.com";
        EXPECT_EQ(summary->id, id) << c.name;
        const Account stored = world.stored().at(id);
        EXPECT_EQ(stored.client_id, page.param("client_id")) << c.name;
        EXPECT_EQ(stored.client_secret, c.stored_secret) << c.name;
        EXPECT_EQ(stored.tenant, c.request.tenant) << c.name;
        EXPECT_EQ(stored.refresh_token, "refresh-new") << c.name;
        EXPECT_EQ(stored.access_token, "access-new") << c.name;
        EXPECT_EQ(stored.expires_at, world.now + 1800) << c.name;
    }
}

TEST_F(SignInTest, ABlankClientIdFailsBeforeAnyListenerOrBrowser) {
    const std::size_t descriptors = open_descriptors();
    // The client id is spaces, a tab and U+00A0. Even the no-break space counts as blank.
    auto result = run(SignInRequest{"google", " \t\u00A0", std::nullopt, std::nullopt});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Indique o Client ID nas definições de integrações");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(world.state->pending_oauth.get());
    // An unchanged descriptor count shows no listener was left open.
    EXPECT_EQ(open_descriptors(), descriptors);
}

TEST_F(SignInTest, AnUnknownProviderClosesItsListenerAgain) {
    const std::size_t descriptors = open_descriptors();
    // Names are matched case-sensitively: "Google" fails like an unknown or empty name.
    for (const char* provider : {"Google", "github", ""}) {
        auto result = run(SignInRequest{provider, "client", std::nullopt, std::nullopt});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Fornecedor desconhecido");
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(open_descriptors(), descriptors);
}

// Cancelling while the flow waits must end it with the cancel message, close the port, and leave
// the server and vault untouched.
TEST_F(SignInTest, CancelWhileWaitingEndsTheSignInAndClosesTheListener) {
    auto answer = start(google());
    const OpenedPage page = next_page();
    ASSERT_TRUE(waiting_for_browser());
    oauth_cancel(*world.state);
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(answer.get().error(), "Ligação cancelada");
    EXPECT_FALSE(world.state->pending_oauth.get());
    // A second cancel with nothing pending must neither fail nor disturb anything.
    oauth_cancel(*world.state);  // nothing left to cancel
    EXPECT_EQ(approve(page), "refused");
    EXPECT_TRUE(world.server.requests().empty());
    EXPECT_TRUE(vault_is_empty());
}

// Starting another sign-in cancels one that is waiting, and the new one gets its own port.
TEST_F(SignInTest, ASecondSignInEndsTheFirstAndCanItselfBeCancelled) {
    auto first = start(google());
    const OpenedPage first_page = next_page();
    ASSERT_TRUE(waiting_for_browser());
    auto second = start(microsoft());
    const OpenedPage second_page = next_page();
    ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(first.get().error(), "Ligação cancelada");
    EXPECT_NE(first_page.port, second_page.port);
    EXPECT_EQ(approve(first_page), "refused");
    // The first one's end left the second one's sender in place.
    ASSERT_TRUE(world.state->pending_oauth.get());
    // A 50 ms timeout shows the second sign-in is still waiting after the first ended.
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    oauth_cancel(*world.state);
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(second.get().error(), "Ligação cancelada");
}

// The hook cancels while the second page is being opened, before that flow stores its sender. The
// cancel fires the leftover sender of the finished first sign-in, and the second one goes on.
TEST_F(SignInTest, ACancelBeforeTheChannelIsStoredDoesNotReachThatSignIn) {
    ASSERT_TRUE(sign_in_approved(google()));
    // A sign-in that ended keeps its sender stored; firing it now does nothing.
    ASSERT_TRUE(world.state->pending_oauth.get());
    while_opening = [this] { oauth_cancel(*world.state); };
    auto answer = start(microsoft());
    const OpenedPage page = next_page();
    // Still pending after 100 ms, so the cancel did not reach it.
    EXPECT_EQ(answer.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(approve(page), "HTTP/1.1 200 OK");
    auto summary = answer.get();
    ASSERT_TRUE(summary) << summary.error();
    EXPECT_EQ(summary->id, "microsoft:ana@example.com");
}

TEST_F(SignInTest, TheBrowserWaitEndsAtTheTimeLimit) {
    // A short limit keeps the test quick. Once it expires the listener must be closed.
    settings.browser_wait_limit = 200ms;
    auto answer = start(google());
    const OpenedPage page = next_page();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(answer.get().error(), "Tempo esgotado à espera da autorização no browser");
    EXPECT_EQ(approve(page), "refused");
}

TEST_F(SignInTest, ARedirectWithoutTheStateNeverReachesTheTokenEndpoint) {
    // The state is missing, empty or wrong. Each is answered 400 and fails the sign-in before any
    // token request.
    const std::string queries[] = {"code=the-code", "code=the-code&state=", "code=the-code&state=WRONG"};
    for (const std::string& query : queries) {
        auto answer = start(google());
        const OpenedPage page = next_page();
        EXPECT_EQ(redirect(page, query), "HTTP/1.1 400 Bad Request") << query;
        ASSERT_EQ(answer.wait_for(10s), std::future_status::ready) << query;
        EXPECT_EQ(answer.get().error(), "Resposta de autorização inválida") << query;
    }
    auto refused = start(google());
    // A provider error redirect is answered 400 too, and its description is form-decoded into the
    // error text.
    EXPECT_EQ(redirect(next_page(), "error=access_denied&error_description=Recusado+pelo+utilizador"),
              "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(refused.get().error(), "Autorização recusada: Recusado pelo utilizador");
    // None of these redirects may reach the server or store an account.
    EXPECT_TRUE(world.server.requests().empty());
    EXPECT_TRUE(vault_is_empty());
}

TEST_F(SignInTest, TakesTheAccountKeyFromTheUserInfo) {
    struct Case {
        std::string name;
        SignInRequest request;
        int status;
        std::string body;
        std::string email;  // "conta-" alone: six random characters follow
        std::string account_name;
    };
    const Case cases[] = {
        {"google", google(), 200, R"({"email":"Ana.Sousa@Example.COM","name":"Ana Sousa"})", "Ana.Sousa@Example.COM",
         "Ana Sousa"},
        {"google non-ASCII", google(), 200, R"({"email":"\u00c9LIA@Example.com"})", "ÉLIA@Example.com", ""},
        {"microsoft mail null", microsoft(), 200,
         R"({"displayName":"Rui","mail":null,"userPrincipalName":"Rui.Silva@Contoso.onmicrosoft.COM"})",
         "Rui.Silva@Contoso.onmicrosoft.COM", "Rui"},
        {"microsoft mail empty", microsoft(), 200, R"({"mail":"","userPrincipalName":"upn@contoso.com"})",
         "upn@contoso.com", ""},
        {"microsoft mail", microsoft(), 200, R"({"mail":"Mail@contoso.com","userPrincipalName":"upn@contoso.com"})",
         "Mail@contoso.com", ""},
        {"error object", microsoft(), 401, R"({"error":{"code":"InvalidAuthenticationToken","message":"x"}})",
         "conta-", ""},
        {"not an object", google(), 200, R"(["ana@example.com"])", "conta-", ""},
        {"not texts", google(), 200, R"({"email":7,"name":["Ana"]})", "conta-", ""},
    };
    // Microsoft prefers mail and falls back to userPrincipalName when mail is null or empty. A
    // failed status or a body of the wrong shape gives a generated "conta-" name.
    for (const Case& c : cases) {
        userinfo_status = c.status;
        userinfo_body = c.body;
        auto summary = sign_in_approved(c.request);
        ASSERT_TRUE(summary) << c.name << ": " << summary.error();
        if (c.email == "conta-") {
            // Six prefix characters plus six random ones make 12.
            ASSERT_EQ(summary->email.size(), 12u) << c.name;
            EXPECT_EQ(summary->email.rfind("conta-", 0), 0u) << c.name;
            EXPECT_TRUE(is_alphanumeric(summary->email.substr(6))) << c.name;
        } else {
            EXPECT_EQ(summary->email, c.email) << c.name;
        }
        std::string lower = summary->email;
        // The expected key lowercases É as well, which the byte-wise ASCII tolower below would not
        // do, so it is written out.
        if (c.name == "google non-ASCII") {
            lower = "élia@example.com";
        } else {
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        // Only the key is lowercased. The summary and the vault keep the email as received.
        EXPECT_EQ(summary->id, c.request.provider + ":" + lower) << c.name;
        EXPECT_EQ(summary->provider, c.request.provider) << c.name;
        EXPECT_EQ(summary->name, c.account_name) << c.name;
        const Account stored = world.stored().at(summary->id);
        EXPECT_EQ(stored.email, summary->email) << c.name;
        EXPECT_EQ(stored.name, c.account_name) << c.name;
    }
}

TEST_F(SignInTest, FailuresOfTheExchangeOrUserInfoStoreNothing) {
    struct Case {
        std::string name;
        int token_status;
        std::string token_body;
        std::string userinfo_body;
        std::string error;
    };
    // An exchange error shows the status and the description up to its first newline. User-info
    // decode errors pass the parser's message through.
    const Case cases[] = {
        {"exchange refused", 400, R"({"error":"invalid_grant","error_description":"Bad code.\nmore"})", "{}",
         "400 Bad code."},
        {"no refresh token", 200, R"({"access_token":"access-new","expires_in":60})", "{}",
         "O fornecedor não devolveu um refresh token"},
        {"refresh token null", 200, R"({"access_token":"access-new","refresh_token":null})", "{}",
         "O fornecedor não devolveu um refresh token"},
        {"user info not JSON", 200, R"({"access_token":"access-new","refresh_token":"r"})", "<html>oops</html>",
         "error decoding response body: expected value at line 1 column 1"},
        {"user info cut short", 200, R"({"access_token":"access-new","refresh_token":"r"})", R"({"email":"a@b)",
         "error decoding response body: EOF while parsing a string at line 1 column 13"},
    };
    for (const Case& c : cases) {
        token_status = c.token_status;
        token_body = c.token_body;
        userinfo_body = c.userinfo_body;
        auto result = sign_in_approved(google(" client-secret "));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        // The client secret must not leak into any error text.
        EXPECT_EQ(result.error().find("client-secret"), std::string::npos) << c.name;
        EXPECT_TRUE(vault_is_empty()) << c.name;
    }
    // A failed sign-in leaves the window log empty, so the window is not brought forward.
    EXPECT_TRUE(desktop.take_log().empty()) << "the main window stays where it is";
}

TEST_F(SignInTest, SigningInAgainReplacesTheAccountAndBringsTheWindowForward) {
    // The stored account has the same key the new sign-in will produce, so the sign-in must
    // replace it.
    Account old = AccountWorld::google("ana@example.com");
    old.expires_at = 5;
    world.store({old, AccountWorld::microsoft()});
    // An upper-case email still maps to the existing key. The token omits expires_in, so 3600
    // seconds is expected.
    userinfo_body = R"({"email":"ANA@example.com","name":"Ana S."})";
    token_body = R"({"access_token":"access-new","refresh_token":"refresh-new"})";
    OpenedPage page;
    auto summary = sign_in_approved(SignInRequest{"google", "other-client", std::nullopt, std::nullopt}, &page);
    ASSERT_TRUE(summary) << summary.error();
    // After success the listener is closed, so a second redirect is refused.
    EXPECT_EQ(approve(page), "refused");
    EXPECT_EQ(summary->id, "google:ana@example.com");
    EXPECT_EQ(summary->email, "ANA@example.com");
    EXPECT_EQ(summary->name, "Ana S.");
    const Vault vault = world.stored();
    ASSERT_EQ(vault.size(), 2u);
    const Account& stored = vault.at("google:ana@example.com");
    EXPECT_EQ(stored.email, "ANA@example.com");
    EXPECT_EQ(stored.client_id, "other-client");
    EXPECT_EQ(stored.client_secret, std::nullopt);
    EXPECT_EQ(stored.refresh_token, "refresh-new");
    EXPECT_EQ(stored.access_token, "access-new");
    EXPECT_EQ(stored.expires_at, world.now + 3600);
    // The other provider's account survives the replacement.
    EXPECT_TRUE(vault.count(AccountWorld::microsoft().id));
    EXPECT_EQ(desktop.take_log(), (std::vector<std::string>{"unminimize main", "show main", "focus main"}));
}

TEST_F(SignInTest, RunsAsTheTwoCommands) {
    Dispatcher dispatcher;
    register_sign_in_commands(dispatcher, std::make_shared<const Services>(world.services),
                              std::make_shared<const SignInSettings>(settings));
    const auto call = [&](std::string name, Json args) {
        auto reply = std::make_shared<testing::RecordingReply>();
        // Dispatch must accept the call. The answer arrives later, through the recorded reply.
        EXPECT_TRUE(dispatcher.dispatch(host, platform::CommandCall{std::move(name), std::move(args), "main", reply}));
        return reply;
    };
    const auto answered = [](const std::shared_ptr<testing::RecordingReply>& reply) {
        // Exactly one delivery: a command must not answer twice.
        return reply->wait_for_answer(10s) && reply->deliveries == 1;
    };

    auto missing = call("oauth_connect", Json{{"provider", "google"}});
    ASSERT_TRUE(answered(missing));
    EXPECT_FALSE(missing->ok);
    EXPECT_EQ(missing->payload, "command oauth_connect missing required key clientId");

    // Explicit nulls for clientSecret and tenant are accepted like absent keys.
    auto connect = call("oauth_connect", Json{{"provider", "microsoft"}, {"clientId", "ms-client"},
                                              {"clientSecret", nullptr}, {"tenant", nullptr}});
    EXPECT_EQ(approve(next_page()), "HTTP/1.1 200 OK");
    ASSERT_TRUE(answered(connect));
    ASSERT_TRUE(connect->ok) << connect->payload;
    EXPECT_EQ(connect->payload.dump(),
              R"({"id":"microsoft:ana@example.com","provider":"microsoft","email":"ana@example.com","name":"Ana"})");

    // Nothing waits: the ended sign-in's sender is taken and fired to no effect.
    auto idle = call("oauth_cancel", Json::object());
    ASSERT_TRUE(answered(idle));
    EXPECT_TRUE(idle->ok);
    EXPECT_EQ(idle->payload, nullptr);

    auto waiting = call("oauth_connect", Json{{"provider", "google"}, {"clientId", "c"}});
    (void)next_page();
    ASSERT_TRUE(waiting_for_browser());
    auto cancel = call("oauth_cancel", Json::object());
    ASSERT_TRUE(answered(cancel));
    EXPECT_TRUE(cancel->ok);
    EXPECT_EQ(cancel->payload, nullptr);
    ASSERT_TRUE(answered(waiting));
    EXPECT_FALSE(waiting->ok);
    EXPECT_EQ(waiting->payload, "Ligação cancelada");
}

TEST_F(SignInTest, WaitingForTheBrowserHoldsNoWorker) {
    // One general worker, whose event loop also runs the network waits, as in the program:
    // a sign-in that held it would keep the probe from running.
    WorkerPool pool(1);
    // The HTTP client runs on the same single-worker pool, so network waits and commands share one
    // worker.
    auto client = http::HttpClient::create({"orvalis-test/1", 5s, 10s, 10, testing::test_ca_file()},
                                           pool.context().get_executor());
    ASSERT_TRUE(client) << client.error();
    AppState state(*client, false);
    Host one_worker{desktop, state, pool};

    struct Case {
        std::string name;
        bool cancel;  // else the time limit ends it
        std::string text;
    };
    const Case cases[] = {
        {"cancel", true, "Ligação cancelada"},
        {"time limit", false, "Tempo esgotado à espera da autorização no browser"},
    };
    for (const Case& c : cases) {
        SignInSettings chosen = settings;
        if (!c.cancel) chosen.browser_wait_limit = 200ms;
        Dispatcher dispatcher;
        register_sign_in_commands(dispatcher, std::make_shared<const Services>(world.services),
                                  std::make_shared<const SignInSettings>(chosen));
        // A trivial async command. Its answer arriving while the sign-in waits shows the worker is
        // free.
        dispatcher.add({"probe", CommandKind::async, [](Host&, ArgReader& args) -> Result<Json> {
                            if (args.failed()) return args.failure();
                            return Json(true);
                        }});
        const auto call = [&](std::string name, Json args) {
            auto reply = std::make_shared<testing::WaitedReply>();
            EXPECT_TRUE(dispatcher.dispatch(one_worker, {std::move(name), std::move(args), "main", reply}));
            return reply;
        };

        // Clears any sender left by the previous case, so the polling below sees this case's flow.
        state.pending_oauth.set(std::nullopt);
        auto connect = call("oauth_connect", Json{{"provider", "google"}, {"clientId", "c"}});
        const OpenedPage page = next_page();
        ASSERT_NE(page.port, 0) << c.name;
        if (c.cancel) {
            for (int i = 0; i < 1000 && !state.pending_oauth.get(); ++i) std::this_thread::sleep_for(5ms);
            ASSERT_TRUE(state.pending_oauth.get()) << c.name;
            auto probe = call("probe", Json::object());
            ASSERT_TRUE(probe->wait()) << c.name;
            EXPECT_TRUE(probe->ok) << c.name;
            // The probe finished while the sign-in is still unanswered, so the wait did not occupy
            // the only worker.
            EXPECT_FALSE(connect->answered()) << c.name << ": the sign-in still waits for the browser";
            auto cancel = call("oauth_cancel", Json::object());
            ASSERT_TRUE(cancel->wait()) << c.name;
        }
        ASSERT_TRUE(connect->wait()) << c.name;
        EXPECT_FALSE(connect->ok) << c.name;
        EXPECT_EQ(connect->payload, c.text) << c.name;
        EXPECT_EQ(approve(page), "refused") << c.name;
    }
    // Neither case approved a page, so no token or user-info request was made.
    EXPECT_TRUE(world.server.requests().empty());
}

}  // namespace
}  // namespace orvalis::oauth
