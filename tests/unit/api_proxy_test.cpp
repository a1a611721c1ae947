/*
 * Tests api_fetch, which sends a page's API request with the bearer token of a stored account. The
 * fixture stores the test account with a token that stays valid for an hour, runs api_fetch on two
 * workers and blocks until it answers. One test server plays both the token endpoint and the API:
 * any refresh returns the token "access-2", while the stored token is "access-1", so the
 * Authorization header shows which token a request used. The tests cover the order of the checks
 * (address, then vault, then network), a single refresh after a 401 or before a near-expiry send,
 * how bodies and headers are built, redirects, and twenty stale callers sharing one refresh
 * through the vault lock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account_test_support.h"
#include "oauth/api_proxy.h"
#include "oauth/token.h"
#include "worker_test_support.h"

namespace orvalis::oauth {
namespace {

using testing::AccountWorld;
using testing::ReceivedRequest;
using testing::Reply;
using testing::respond;
using testing::TestServer;

// Every refresh in these tests answers this, so "access-2" in a request means it went out after a
// refresh.
const std::string fresh_token = R"({"access_token":"access-2","expires_in":3600})";

// A substring match, so "/google/token" counts as a token request; api_requests relies on this to
// leave refreshes out of its count.
bool is_token_request(const ReceivedRequest& request) { return request.target.find("/token") != std::string::npos; }

// Token endpoint answers fresh_token; the API answers `api` (bearer "access-2" sees `after_refresh` when given).
TestServer::Handler provider(std::function<Reply(const ReceivedRequest&)> api) {
    // The handler captures api by value, so it stays usable after provider returns and the server
    // calls it later.
    return [api](const ReceivedRequest& request) {
        if (is_token_request(request)) return respond(200, fresh_token, {{"Content-Type", "application/json"}});
        return api(request);
    };
}

// Only the account and URL are set, and the account defaults to the stored test account. The three
// optional fields stay empty, and tests fill method, body and headers themselves.
ApiRequest get(const std::string& url, std::string account = AccountWorld::google().id) {
    return ApiRequest{std::move(account), url, std::nullopt, std::nullopt, std::nullopt};
}

struct ProxyTest : ::testing::Test {
    AccountWorld world;
    // Two workers run api_fetch. The parallel test builds its own pools to vary the count.
    testing::TestPool workers{2};

    // api_fetch on the workers, waited for here.
    Result<http::FetchResponse> fetch(const ApiRequest& request) {
        // await turns the callback into a return value, so each test reads api_fetch's result in
        // order.
        return testing::await<Result<http::FetchResponse>>(
            [&](FetchDone done) { api_fetch(workers, *world.state, world.services, request, std::move(done)); });
    }

    ProxyTest() {
        Account account = AccountWorld::google();
        // An hour ahead keeps the stored "access-1" in use.
        // AStaleTokenIsRefreshedBeforeTheFirstAttempt stores a nearer expiry to force a refresh.
        account.expires_at = world.now + 3600;
        world.store({account});
    }
    // Collects what reached the API side, in arrival order, so back() is the latest API request.
    std::vector<ReceivedRequest> api_requests() const {
        std::vector<ReceivedRequest> found;
        for (const ReceivedRequest& request : world.server.requests()) {
            if (!is_token_request(request)) found.push_back(request);
        }
        return found;
    }
};

TEST_F(ProxyTest, AdmitsOnlyHttpsOnTheAllowedHosts) {
    world.serve(provider([](const ReceivedRequest&) { return respond(200, "{}"); }));
    const std::string port = std::to_string(world.server.port());
    // Each lookalike of localhost fails the domain check with the same text: a label glued before
    // it, a trailing domain, userinfo before another host, plain http, other schemes and the IP
    // literal. Texts that do not parse as a URL get the URL text instead, including leading space
    // and a raw space or newline.
    const std::pair<std::string, std::string> refused[] = {
        {"https://sub.localhost:" + port + "/x", "Domínio de API não permitido"},
        {"https://evillocalhost:" + port + "/x", "Domínio de API não permitido"},
        {"https://localhost.evil.test:" + port + "/x", "Domínio de API não permitido"},
        {"https://localhost@evil.test:" + port + "/x", "Domínio de API não permitido"},
        {"http://localhost:" + port + "/x", "Domínio de API não permitido"},
        {"ftp://localhost/x", "Domínio de API não permitido"},
        {"webcal://localhost/x", "Domínio de API não permitido"},
        {"https://127.0.0.1:" + port + "/x", "Domínio de API não permitido"},
        {"not a url", "URL de API inválido"},
        {"", "URL de API inválido"},
        {" https://localhost:" + port + "/x", "URL de API inválido"},
        {"https://localhost:" + port + "/a b\n", "URL de API inválido"},
        {"https:localhost/x", "URL de API inválido"},
    };
    for (const auto& [url, text] : refused) {
        auto result = fetch(get(url));
        // The URL is streamed on failure so a failing case names itself.
        ASSERT_FALSE(result) << url;
        EXPECT_EQ(result.error(), text) << url;
    }
    ApiRequest bad_method = get(world.api("/x"));
    // A method containing a space is refused before any connection.
    bad_method.method = "GE T";
    EXPECT_EQ(fetch(bad_method).error(), "Método HTTP inválido");
    // No connection in the whole loop shows that every refusal happens before anything is sent.
    EXPECT_EQ(world.server.connections(), 0);

    // The host is compared without regard to case and "api.localhost" is admitted, while the path
    // and query reach the server unchanged, capitals included.
    for (const std::string host : {"LOCALHOST", "LocalHost", "api.localhost"}) {
        auto result = fetch(get(world.api("/Calendar/v3?q=A", host)));
        ASSERT_TRUE(result) << host << ": " << result.error();
        EXPECT_EQ(result->status, 200);
        const ReceivedRequest sent = api_requests().back();
        EXPECT_EQ(sent.target, "/Calendar/v3?q=A");
        // With an hour left, the stored token goes out without a refresh.
        EXPECT_EQ(*sent.header("Authorization"), "Bearer access-1");
    }
}

TEST_F(ProxyTest, ChecksTheAddressBeforeTheVault) {
    // After truncation, reading the vault fails, so the next two calls show which check runs
    // first.
    std::filesystem::resize_file(world.vault_file(), 0);  // any vault access would now fail
    world.serve(provider([](const ReceivedRequest&) { return respond(200, "{}"); }));
    // A foreign host is refused by address even for an unknown account, so the vault is never
    // reached.
    auto foreign = fetch(get("https://example.com/x", "google:nobody@x.pt"));
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error(), "Domínio de API não permitido");
    auto allowed = fetch(get(world.api("/x"), "google:nobody@x.pt"));
    ASSERT_FALSE(allowed);
    // An admitted address reaches the vault, whose broken file yields unprotect_failure_text and
    // not the "account not found" answer.
    EXPECT_EQ(allowed.error(), std::string(unprotect_failure_text));
    EXPECT_EQ(world.server.connections(), 0);
}

TEST_F(ProxyTest, UnknownAccountFailsWithoutSending) {
    auto result = fetch(get(world.api("/x"), "google:nobody@x.pt"));
    ASSERT_FALSE(result);
    // The vault is intact here, so a missing account gets its own text and nothing goes out.
    EXPECT_EQ(result.error(), "Conta não encontrada. Volte a ligá-la nas definições.");
    EXPECT_EQ(world.server.connections(), 0);
}

// The first send with "access-1" gets a 401. One refresh follows, and the same request goes out
// again with "access-2", whose answer is returned and whose token is stored.
TEST_F(ProxyTest, RefreshesOnceAfterA401AndSendsAgain) {
    world.serve(provider([](const ReceivedRequest& request) {
        if (*request.header("Authorization") == "Bearer access-2") return respond(200, "fresh", {{"Content-Type", "text/plain"}});
        return respond(401, "stale token body");
    }));
    auto result = fetch(get(world.api("/events")));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "fresh");
    EXPECT_EQ(world.requests_to("/google/token"), 1);
    EXPECT_EQ(api_requests().size(), 2u);
    EXPECT_EQ(world.stored().at(AccountWorld::google().id).access_token, "access-2");
}

// The retry's 401 is handed back as an ordinary response with its body and content type. It is not
// an error, and there is no second refresh.
TEST_F(ProxyTest, ASecond401IsReturnedAfterExactlyOneRefresh) {
    world.serve(provider([](const ReceivedRequest&) {
        return respond(401, R"({"error":{"code":"InvalidAuthenticationToken"}})", {{"Content-Type", "application/json"}});
    }));
    auto result = fetch(get(world.api("/me")));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->status, 401);
    EXPECT_EQ(result->body, R"({"error":{"code":"InvalidAuthenticationToken"}})");
    EXPECT_EQ(result->content_type, "application/json");
    EXPECT_EQ(api_requests().size(), 2u);
    EXPECT_EQ(world.requests_to("/google/token"), 1);
}

TEST_F(ProxyTest, AFailedRefreshAfterA401IsTheAnswer) {
    world.serve([](const ReceivedRequest& request) {
        // The token endpoint itself fails here, so the call ends with the refresh error.
        if (is_token_request(request)) return respond(400, R"({"error":"invalid_grant"})");
        return respond(401, "no");
    });
    auto result = fetch(get(world.api("/me")));
    ASSERT_FALSE(result);
    // The text names the account's email, the token endpoint's status and its error code.
    EXPECT_EQ(result.error(), "A sessão de ana@example.com expirou (400 invalid_grant). Volte a ligar a conta.");
}

TEST_F(ProxyTest, OtherStatusesComeBackAtOnce) {
    // world.serve replaces the handler each round, and the count taken before the call isolates
    // that round's single send.
    for (const int status : {403, 404, 500}) {
        world.serve(provider([status](const ReceivedRequest&) { return respond(status, "denied"); }));
        const std::size_t before = api_requests().size();
        auto result = fetch(get(world.api("/me")));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->status, status);
        EXPECT_EQ(result->body, "denied");
        EXPECT_EQ(api_requests().size(), before + 1);
    }
    // Only 401 leads to a refresh. 403, 404 and 500 come straight back.
    EXPECT_EQ(world.requests_to("/google/token"), 0);
}

TEST_F(ProxyTest, AStaleTokenIsRefreshedBeforeTheFirstAttempt) {
    Account account = AccountWorld::google();
    // 30 seconds left triggers a refresh before the first send, while 3600 in the fixture does
    // not, so the refresh margin lies between the two.
    account.expires_at = world.now + 30;
    world.store({account});
    world.serve(provider([](const ReceivedRequest&) { return respond(200, "ok"); }));
    ASSERT_TRUE(fetch(get(world.api("/me"))));
    EXPECT_EQ(*api_requests().back().header("Authorization"), "Bearer access-2");
}

// Bodies are written as JSON with object keys sorted at every level and arrays kept in order. A
// JSON text is quoted and escaped as JSON. With no body, neither Content-Length nor Content-Type
// is sent.
TEST_F(ProxyTest, SendsTheBodyAsSortedJson) {
    world.serve(provider([](const ReceivedRequest&) { return respond(200, "ok"); }));
    struct Case {
        std::string name;
        std::optional<Json> body;
        std::vector<http::Header> headers;
        std::optional<std::string> sent;
        std::optional<std::string> content_type;
    };
    const Case cases[] = {
        {"no body", std::nullopt, {}, std::nullopt, std::nullopt},
        {"empty object", Json::object(), {}, "{}", "application/json"},
        {"a text", Json("hello \"you\""), {}, R"("hello \"you\"")", "application/json"},
        {"nested keys sorted", Json::parse(R"({"z":1,"a":{"y":[{"b":1,"a":2}],"x":null},"É":true,"Z":0})"), {},
         R"({"Z":0,"a":{"x":null,"y":[{"a":2,"b":1}]},"z":1,"É":true})", "application/json"},
        {"the page's content type wins", Json{{"a", 1}}, {{"content-TYPE", "application/merge-patch+json"}},
         R"({"a":1})", "application/merge-patch+json"},
    };
    for (const Case& c : cases) {
        ApiRequest request = get(world.api("/events"));
        request.method = "PATCH";
        request.body = c.body;
        request.headers = http::HeaderMap{c.headers};
        ASSERT_TRUE(fetch(request)) << c.name;
        const ReceivedRequest sent = api_requests().back();
        EXPECT_EQ(sent.method, "PATCH");
        if (c.sent) {
            EXPECT_EQ(sent.body, *c.sent) << c.name;
        } else {
            EXPECT_EQ(sent.header("Content-Length"), nullptr) << c.name;
        }
        // One Content-Type when a body is sent, none without.
        EXPECT_EQ(sent.count("Content-Type"), c.content_type ? 1 : 0) << c.name;
        if (c.content_type) {
            EXPECT_EQ(*sent.header("Content-Type"), *c.content_type) << c.name;
        }
    }
}

TEST_F(ProxyTest, PageHeadersGoBesideTheBearerHeader) {
    world.serve(provider([](const ReceivedRequest&) { return respond(200, "ok"); }));
    ApiRequest request = get(world.api("/me"));
    // The page's own Authorization and Prefer headers are sent too, not dropped.
    request.headers = http::HeaderMap{{{"Authorization", "Basic page"}, {"Prefer", "outlook.timezone=\"UTC\""}}};
    ASSERT_TRUE(fetch(request));
    const ReceivedRequest sent = api_requests().back();
    // Both Authorization headers arrive, and the one header() finds is the bearer.
    EXPECT_EQ(sent.count("Authorization"), 2);
    EXPECT_EQ(*sent.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(*sent.header("Prefer"), "outlook.timezone=\"UTC\"");
    // The User-Agent comes from the test services, not from the page.
    EXPECT_EQ(*sent.header("User-Agent"), "orvalis-test/1");
}

TEST_F(ProxyTest, ARedirectToAnotherHostCarriesNoToken) {
    TestServer elsewhere([](const ReceivedRequest&) { return respond(200, "moved"); }, true);
    const std::string target = elsewhere.origin("127.0.0.1") + "/landing";
    world.serve(provider([&](const ReceivedRequest& request) {
        if (request.target == "/same") return respond(302, "", {{"Location", "/landing"}});
        if (request.target == "/landing") return respond(200, "same host");
        // Every path other than "/same" and "/landing" redirects to the other server.
        return respond(302, "", {{"Location", target}});
    }));
    auto away = fetch(get(world.api("/away")));
    ASSERT_TRUE(away) << away.error();
    EXPECT_EQ(away->body, "moved");
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    // The redirect to another host is followed, but the token is not carried across.
    EXPECT_EQ(elsewhere.requests()[0].header("Authorization"), nullptr);

    auto same = fetch(get(world.api("/same")));
    ASSERT_TRUE(same) << same.error();
    // A relative redirect on the same host keeps the bearer header.
    EXPECT_EQ(*api_requests().back().header("Authorization"), "Bearer access-1");
}

TEST_F(ProxyTest, ARefreshedTokenStaysSavedWhenTheRetryFails) {
    world.serve(provider([](const ReceivedRequest& request) {
        if (*request.header("Authorization") == "Bearer access-2") {
            // The reply promises 50 bytes, sends 3 ("cut") and closes, so the retry fails with 50
            // − 3 = 47 bytes missing.
            return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\ncut", true};
        }
        return respond(401, "");
    }));
    auto result = fetch(get(world.api("/me")));
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("47 bytes"), std::string::npos) << result.error();
    // The token from the refresh is saved before the retry, so the retry's failure does not undo
    // it.
    EXPECT_EQ(world.stored().at(AccountWorld::google().id).access_token, "access-2");
}

TEST_F(ProxyTest, TwentyParallelCallsWithAStaleTokenRefreshOnce) {
    world.serve(provider([](const ReceivedRequest& request) {
        // Every token but "access-2" is refused, so any send with the stale token would add an
        // extra API request.
        if (*request.header("Authorization") != "Bearer access-2") return respond(401, "");
        return respond(200, "ok");
    }));
    // As many workers as callers, and fewer: a call waiting for the vault holds no worker.
    for (const std::size_t threads : {std::size_t{20}, std::size_t{2}}) {
        Account account = AccountWorld::google();
        // Already expired, so each of the 20 calls must refresh before sending.
        account.expires_at = world.now - 1;
        world.store({account});
        const int refreshes_before = world.requests_to("/google/token");
        const std::size_t sent_before = api_requests().size();

        testing::TestPool pool(threads);
        std::promise<FifoLock::Guard> held;
        // The test holds the vault lock first, so every call queues behind it.
        world.state->vault_lock.acquire(pool, [&](FifoLock::Guard guard) { held.set_value(std::move(guard)); });
        FifoLock::Guard guard = held.get_future().get();

        std::atomic<int> answered{0};
        std::atomic<int> finished{0};
        for (int i = 0; i < 20; ++i) {
            api_fetch(pool, *world.state, world.services, get(world.api("/me")),
                      [&](Result<http::FetchResponse> result) {
                          if (result && result->status == 200) ++answered;
                          ++finished;
                      });
        }
        // All 20 calls are queued on the lock before any of them runs.
        EXPECT_EQ(world.state->vault_lock.waiting(), 20u) << threads;
        pool.drain();
        // The pool finishes all its tasks while the calls wait, so a waiting call ties up no
        // worker, even with only 2.
        EXPECT_EQ(pool.unfinished(), 0u) << threads << " workers: waiting calls hold none of them";

        // Releasing the lock lets the calls through in turn. The first refreshes, and the rest
        // find "access-2" already stored.
        guard.release();
        while (finished.load() != 20) std::this_thread::yield();
        pool.drain();
        EXPECT_EQ(answered.load(), 20) << threads;
        EXPECT_EQ(world.requests_to("/google/token") - refreshes_before, 1) << threads;
        // Exactly 20 sends means none went out with the stale token and drew a 401.
        EXPECT_EQ(api_requests().size() - sent_before, 20u) << threads;
    }
}

TEST(ApiRequestReader, ReportsTheAccountBeforeTheUrl) {
    // accountId is checked before url. An array must have 5 elements, and other JSON kinds are
    // refused with the reader's type wording.
    const std::pair<Json, std::string> errors[] = {
        {Json::object(), "missing field `accountId`"},
        {Json{{"accountId", "a"}}, "missing field `url`"},
        {Json::array({"a"}), "invalid length 1, expected struct ApiRequest with 5 elements"},
        {Json(3), "invalid type: integer `3`, expected struct ApiRequest"},
    };
    for (const auto& [value, message] : errors) {
        auto result = JsonReader<ApiRequest>::read(value);
        ASSERT_FALSE(result) << value.dump();
        EXPECT_EQ(result.error(), message);
    }
    // A 5-element array is read by position, and a null body reads as no body.
    auto array = JsonReader<ApiRequest>::read(Json::array({"a", "u", nullptr, nullptr, nullptr}));
    ASSERT_TRUE(array) << array.error();
    EXPECT_FALSE(array->body) << "a null body is no body";
    auto with_body = JsonReader<ApiRequest>::read(Json{{"accountId", "a"}, {"url", "u"}, {"body", {{"k", 1}}}});
    ASSERT_TRUE(with_body);
    EXPECT_EQ(*with_body->body, (Json{{"k", 1}}));
}

}  // namespace
}  // namespace orvalis::oauth
