/*
 * Tests the OAuth token helpers: the clock conversion, the Microsoft authority URL, token response
 * reading, the form POST, and valid_access_token. valid_access_token reads an account from the
 * vault under vault_lock. When forced, or when 90 seconds or fewer remain, it refreshes through
 * the provider's token endpoint and saves the new tokens before answering. AccountWorld supplies a
 * local server, the services' endpoints, a clock value tests can move, and a vault. Each test
 * stores accounts, serves a canned reply, runs the call, and checks the token, the request sent
 * and what the vault then holds.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account_test_support.h"
#include "oauth/token.h"
#include "worker_test_support.h"

namespace orvalis::oauth {
namespace {

using testing::AccountWorld;
using testing::ReceivedRequest;
using testing::Reply;
using testing::respond;

// A successful token answer: status 200 with a JSON content type.
Reply token_answer(std::string_view json) { return respond(200, json, {{"Content-Type", "application/json"}}); }

// valid_access_token on a worker of its own, waited for here.
Result<std::string> token_for(AccountWorld& world, const std::string& id, bool force) {
    // A one-thread pool for this call alone. await blocks until the done callback delivers its
    // result, and the pool lives until await returns.
    testing::TestPool pool(1);
    return testing::await<Result<std::string>>(
        [&](TokenDone done) { valid_access_token(pool, *world.state, world.services, id, force, std::move(done)); });
}

// The refresh answer most tests serve. It carries a new access token, a rotated refresh token and
// an 1800-second lifetime, and the tests compare against these values.
const std::string fresh_token = R"({"access_token":"access-2","refresh_token":"refresh-2","expires_in":1800})";

// unix_seconds truncates: 1999 ms gives 1. A time before the epoch clamps to 0. The unix_now check
// only rules out a clock stuck near zero.
TEST(UnixNow, CountsSecondsAndNeverGoesBelowZero) {
    using std::chrono::system_clock;
    EXPECT_EQ(unix_seconds(system_clock::time_point{}), 0);
    EXPECT_EQ(unix_seconds(system_clock::time_point{} + std::chrono::milliseconds(1999)), 1);
    EXPECT_EQ(unix_seconds(system_clock::time_point{} - std::chrono::hours(24)), 0);
    EXPECT_GT(unix_now(), 1'600'000'000);
}

// The tenant is trimmed of spaces and tabs. When absent, empty or blank, it becomes "common". The
// result is the origin, then "/", the tenant and "/oauth2/v2.0".
TEST(MicrosoftAuthority, TrimsTheTenantAndDefaultsToCommon) {
    AccountWorld world;
    const std::string origin = world.services.microsoft_identity_origin;
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "/common/oauth2/v2.0"},
        {"", "/common/oauth2/v2.0"},
        {" \t ", "/common/oauth2/v2.0"},
        {"  contoso.onmicrosoft.com ", "/contoso.onmicrosoft.com/oauth2/v2.0"},
        {"organizations", "/organizations/oauth2/v2.0"},
    };
    for (const auto& [tenant, path] : cases) EXPECT_EQ(microsoft_authority(world.services, tenant), origin + path);
}

TEST(TokenResponseReader, FollowsTheReaderRules) {
    // Whitespace around the JSON is accepted, a null refresh_token reads as absent, the unknown
    // "scope" key is ignored, and expires_in 0 is kept as 0.
    auto full = read_token_response(R"( {"access_token":"a","refresh_token":null,"expires_in":0,"scope":"x"} )");
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->access_token, "a");
    EXPECT_FALSE(full->refresh_token);
    EXPECT_EQ(full->expires_in, 0u);

    // Duplicate keys, trailing data and any expires_in that is not an unsigned integer are
    // rejected. The reader's messages carry a line and column.
    const std::pair<std::string, std::string> errors[] = {
        {R"({"refresh_token":"r"})", "missing field `access_token` at line 1 column 21"},
        {R"({"access_token":"a","access_token":"b"})", "duplicate field `access_token` at line 1 column 34"},
        {R"({"access_token":"a","expires_in":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"access_token":"a","expires_in":1.5})", "invalid type: floating point, expected u64"},
        {R"({"access_token":"a","expires_in":"3600"})", "invalid type: string, expected u64"},
        {R"({"access_token":5})", "invalid type: integer `5`, expected a string"},
        {R"({"access_token":"a"}{})", "trailing characters at line 1 column 21"},
        {"", "EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& [text, message] : errors) {
        auto result = read_token_response(text);
        ASSERT_FALSE(result) << text;
        // rfind with position 0 returns 0 only when the error starts with the expected message, so
        // the reader may append more text after it.
        EXPECT_EQ(result.error().rfind(message, 0), 0u) << text << ": " << result.error();
    }
}

// The form is URL-encoded: a space becomes '+', '&' and '/' are percent-encoded, and 'é' is sent
// as its percent-encoded UTF-8 bytes. A failed answer becomes the status followed by
// error_description, decoded from the charset named in Content-Type into UTF-8.
TEST(PostTokenRequest, PostsTheFormAndDecodesWithTheNamedCharset) {
    AccountWorld world;
    world.serve([](const ReceivedRequest&) {
        return respond(400, "{\"error\":\"x\",\"error_description\":\"conta inv\xE1lida\"}",
                       {{"Content-Type", "application/json; charset=ISO-8859-1"}});
    });
    auto result = testing::await<Result<TokenResponse>>([&](TokenResponseDone done) {
        post_token_request(*world.client, world.services.google_token_endpoint,
                           {{"grant_type", "authorization_code"}, {"code", "a b&c/é"}}, std::move(done));
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "400 conta inválida");
    const ReceivedRequest sent = world.server.last_request();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/google/token");
    EXPECT_EQ(sent.body, "grant_type=authorization_code&code=a+b%26c%2F%C3%A9");
    EXPECT_EQ(*sent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(*sent.header("Accept"), "*/*");
}

// The boundary is inclusive. With 91 seconds left, access-1 is returned and no request is sent.
// With 90 left, the token is refreshed and the vault gets the new tokens, with expires_at = now +
// 1800.
TEST(ValidAccessToken, RefreshesWhenNinetySecondsOrFewerRemain) {
    AccountWorld world;
    world.serve([](const ReceivedRequest&) { return token_answer(fresh_token); });
    Account account = AccountWorld::google();

    account.expires_at = world.now + 91;
    world.store({account});
    auto kept = token_for(world, account.id, false);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, "access-1");
    EXPECT_EQ(world.server.requests().size(), 0u);

    account.expires_at = world.now + 90;
    world.store({account});
    auto refreshed = token_for(world, account.id, false);
    ASSERT_TRUE(refreshed) << refreshed.error();
    EXPECT_EQ(*refreshed, "access-2");
    EXPECT_EQ(world.server.requests().size(), 1u);
    const Account saved = world.stored().at(account.id);
    EXPECT_EQ(saved.access_token, "access-2");
    EXPECT_EQ(saved.refresh_token, "refresh-2");
    EXPECT_EQ(saved.expires_at, world.now + 1800);

    // Expiry times in the past, down to the smallest int64, still lead to a refresh.
    for (const std::int64_t past : {std::int64_t{-5}, std::int64_t{INT64_MIN}}) {
        account.expires_at = past;
        world.store({account});
        ASSERT_TRUE(token_for(world, account.id, false));
    }
    // Three requests: one from the 90-second case and one for each past value.
    EXPECT_EQ(world.server.requests().size(), 3u) << "an expired token is always refreshed";
}

// force refreshes even with an hour of life left.
TEST(ValidAccessToken, ForcedRefreshIgnoresTheExpiry) {
    AccountWorld world;
    world.serve([](const ReceivedRequest&) { return token_answer(fresh_token); });
    Account account = AccountWorld::google();
    account.expires_at = world.now + 3600;
    world.store({account});
    auto token = token_for(world, account.id, true);
    ASSERT_TRUE(token) << token.error();
    EXPECT_EQ(*token, "access-2");
    EXPECT_EQ(world.server.requests().size(), 1u);
}

// Google sends client_secret only when it is present and non-empty. Microsoft never sends the
// secret, adds the form-encoded scope list, and puts the trimmed tenant, or "common" when blank or
// absent, into the token path.
TEST(ValidAccessToken, SendsEachProvidersForm) {
    struct Case {
        std::string name;
        Account account;
        std::string target;
        std::string body;
    };
    Account google_with_secret = AccountWorld::google();
    Account google_empty_secret = AccountWorld::google();
    google_empty_secret.client_secret = "";
    Account google_no_secret = AccountWorld::google();
    google_no_secret.client_secret.reset();
    Account ms_with_secret = AccountWorld::microsoft();
    ms_with_secret.client_secret = "never-sent";
    ms_with_secret.tenant = "  contoso  ";
    Account ms_blank_tenant = AccountWorld::microsoft();
    ms_blank_tenant.tenant = " ";
    const std::string scope = "offline_access+openid+profile+email+User.Read+Calendars.ReadWrite+Mail.ReadBasic";
    const Case cases[] = {
        {"google with secret", google_with_secret, "/google/token",
         "grant_type=refresh_token&refresh_token=refresh-1&client_id=google-client&client_secret=google-secret"},
        {"google empty secret", google_empty_secret, "/google/token",
         "grant_type=refresh_token&refresh_token=refresh-1&client_id=google-client"},
        {"google no secret", google_no_secret, "/google/token",
         "grant_type=refresh_token&refresh_token=refresh-1&client_id=google-client"},
        {"microsoft with secret", ms_with_secret, "/ms/contoso/oauth2/v2.0/token",
         "grant_type=refresh_token&refresh_token=refresh-ms&client_id=ms-client&scope=" + scope},
        {"microsoft blank tenant", ms_blank_tenant, "/ms/common/oauth2/v2.0/token",
         "grant_type=refresh_token&refresh_token=refresh-ms&client_id=ms-client&scope=" + scope},
        {"microsoft no tenant", AccountWorld::microsoft(), "/ms/common/oauth2/v2.0/token",
         "grant_type=refresh_token&refresh_token=refresh-ms&client_id=ms-client&scope=" + scope},
    };
    AccountWorld world;
    world.serve([](const ReceivedRequest&) { return token_answer(fresh_token); });
    // The one world and server serve every case. The store call puts each case's account in the
    // vault, and the last request shows the form that was sent.
    for (const Case& c : cases) {
        world.store({c.account});
        ASSERT_TRUE(token_for(world, c.account.id, true)) << c.name;
        const ReceivedRequest sent = world.server.last_request();
        EXPECT_EQ(sent.target, c.target) << c.name;
        EXPECT_EQ(sent.body, c.body) << c.name;
    }
}

// A provider refusal becomes "A sessão de <email> expirou (<reason>). Volte a ligar a conta.". The
// reason is the status plus the first line of error_description, else error, else the raw body. A
// description that is not a string, or JSON that is not an object, gives the whole body. An empty
// body leaves "500 " with its trailing space.
TEST(ValidAccessToken, ReportsTheProvidersFirstLineAndLeavesTheVault) {
    struct Case {
        std::string name;
        Reply reply;
        std::string reason;
    };
    const Case cases[] = {
        {"description first line",
         respond(400, R"({"error":"invalid_grant","error_description":"Token expired.\r\nTrace: 12"})"), "400 Token expired."},
        {"error only", respond(401, R"({"error":"invalid_client"})"), "401 invalid_client"},
        {"plain text", respond(502, "Bad gateway\nupstream down"), "502 Bad gateway"},
        {"empty body", respond(500, ""), "500 "},
        {"description not a text", respond(400, R"({"error":"e","error_description":7})"),
         R"(400 {"error":"e","error_description":7})"},
        {"json not an object", respond(400, R"(["first"])"), R"(400 ["first"])"},
    };
    for (const Case& c : cases) {
        AccountWorld world;
        world.serve([&](const ReceivedRequest&) { return c.reply; });
        world.store({AccountWorld::google()});
        auto token = token_for(world, AccountWorld::google().id, true);
        ASSERT_FALSE(token) << c.name;
        EXPECT_EQ(token.error(), "A sessão de ana@example.com expirou (" + c.reason + "). Volte a ligar a conta.")
            << c.name;
        // The vault still holds the old access token after every refusal.
        EXPECT_EQ(world.stored().at(AccountWorld::google().id).access_token, "access-1") << c.name;
    }
}

// An absent or null refresh_token keeps the stored one, while an empty string replaces it. An
// absent or null expires_in counts as 3600, and 0 is kept.
TEST(ValidAccessToken, KeepsOrReplacesTheRefreshTokenAsAnswered) {
    struct Case {
        std::string answer;
        std::string refresh_token;
        std::int64_t lifetime;
    };
    const Case cases[] = {
        {R"({"access_token":"a2"})", "refresh-1", 3600},
        {R"({"access_token":"a2","refresh_token":null,"expires_in":null})", "refresh-1", 3600},
        {R"({"access_token":"a2","refresh_token":"","expires_in":60})", "", 60},
        {R"({"access_token":"a2","refresh_token":"rotated","expires_in":0})", "rotated", 0},
    };
    for (const Case& c : cases) {
        AccountWorld world;
        world.serve([&](const ReceivedRequest&) {
            world.now += 7;  // the clock is read again after the answer
            return token_answer(c.answer);
        });
        world.store({AccountWorld::google()});
        auto token = token_for(world, AccountWorld::google().id, true);
        ASSERT_TRUE(token) << c.answer << ": " << token.error();
        const Account saved = world.stored().at(AccountWorld::google().id);
        EXPECT_EQ(saved.access_token, "a2");
        EXPECT_EQ(saved.refresh_token, c.refresh_token) << c.answer;
        // world.now was already moved on by the server handler, so the expected expiry uses the
        // time after the answer.
        EXPECT_EQ(saved.expires_at, world.now + c.lifetime) << c.answer;
    }
}

// The error for a malformed answer carries the reader's line and column but none of the answer's
// bytes. It still uses the session-expired wording.
TEST(ValidAccessToken, AMalformedAnswerCarriesNoTokenBytes) {
    const std::string answers[] = {
        R"({"access_token":"SECRET-ACCESS","refresh_token":"SECRET-REFRESH","expires_in":"SECRET-LIFE"})",
        R"({"access_token":"SECRET-ACCESS","refresh_token":"SECRET-REFRE)",
        R"({"access_token":"SECRET-ACCESS","access_token":"SECRET-AGAIN"})",
        R"({"access_token":["SECRET-ACCESS"]})",
        R"({"refresh_token":"SECRET-REFRESH"})",
        R"({"access_token":"SECRET-ACCESS"} SECRET-TRAILER)",
    };
    for (const std::string& answer : answers) {
        AccountWorld world;
        world.serve([&](const ReceivedRequest&) { return token_answer(answer); });
        world.store({AccountWorld::google()});
        auto token = token_for(world, AccountWorld::google().id, true);
        ASSERT_FALSE(token) << answer;
        EXPECT_EQ(token.error().find("SECRET"), std::string::npos) << token.error();
        EXPECT_NE(token.error().find(" at line 1 column "), std::string::npos) << token.error();
        EXPECT_EQ(token.error().rfind("A sessão de ana@example.com expirou (", 0), 0u) << token.error();
    }
}

// When saving the refreshed tokens fails, the call fails, the new access token appears nowhere in
// the error, and the vault keeps the old tokens.
TEST(ValidAccessToken, WithholdsTheTokenWhenTheVaultCannotBeSaved) {
    AccountWorld world;
    world.serve([](const ReceivedRequest&) { return token_answer(fresh_token); });
    world.store({AccountWorld::google()});
    // The replacement goes through ".accounts.vault~"; a folder there makes the write fail.
    std::filesystem::create_directory(world.folder.path() / "data" / ".accounts.vault~");
    auto token = token_for(world, AccountWorld::google().id, true);
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().find("access-2"), std::string::npos);
    EXPECT_EQ(world.stored().at(AccountWorld::google().id).access_token, "access-1");
}

TEST(ValidAccessToken, UnknownOrRemovedAccounts) {
    AccountWorld world;
    world.serve([](const ReceivedRequest&) { return token_answer(fresh_token); });
    // An id with no account in the vault gets the not-found message, and no request is sent.
    auto unknown = token_for(world, "google:nobody@example.com", false);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Conta não encontrada. Volte a ligá-la nas definições.");

    world.store({AccountWorld::google()});
    std::promise<FifoLock::Guard> held;
    std::promise<Result<std::string>> waited;
    testing::TestPool pool(1);  // joined before the promises go
    // Holds vault_lock from the pool so that the next valid_access_token call has to queue behind
    // it.
    world.state->vault_lock.acquire(pool, [&](FifoLock::Guard guard) { held.set_value(std::move(guard)); });
    // Blocks until the lock callback has handed over its guard.
    FifoLock::Guard guard = held.get_future().get();
    valid_access_token(pool, *world.state, world.services, AccountWorld::google().id, false,
                       [&](Result<std::string> token) { waited.set_value(std::move(token)); });
    // One waiter proves the call is queued and has not read the vault yet.
    EXPECT_EQ(world.state->vault_lock.waiting(), 1u);
    ASSERT_TRUE(save_vault(world.services, {}));  // removed while the caller waits
    // Releasing lets the waiter run. It reads the now empty vault, so it reports not found and
    // sends nothing.
    guard.release();
    const Result<std::string> token = waited.get_future().get();
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error(), "Conta não encontrada. Volte a ligá-la nas definições.");
    EXPECT_EQ(world.server.requests().size(), 0u);
}

// Port 1 on loopback refuses the connection, so the HTTP client's own error text becomes the
// reason inside the session-expired message.
TEST(ValidAccessToken, ASendFailureIsTheReason) {
    AccountWorld world;
    world.services.google_token_endpoint = "https://127.0.0.1:1/token";
    world.store({AccountWorld::google()});
    auto token = token_for(world, AccountWorld::google().id, true);
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().rfind("A sessão de ana@example.com expirou (Couldn't connect to server", 0), 0u)
        << token.error();
}

}  // namespace
}  // namespace orvalis::oauth
