/*
 * Tests http_fetch end to end against local plain and TLS test servers: address rewriting and
 * checks, method and header validation, body sending, answers of any status, redirects, timeouts,
 * connection reuse, and large and parallel transfers. fetch turns http_fetch's completion callback
 * into a blocking call through testing::await, so each test reads a Result holding either a
 * FetchResponse or the error text. Error texts made by the fetch code are compared exactly, while
 * libcurl's own are matched by substring. The file also covers the error-chain text, the JSON
 * reader for HttpRequest and Unicode white-space trimming.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "http/error_text.h"
#include "http/fetch.h"
#include "http/http_text.h"
#include "http_test_server.h"
#include "test_client.h"
#include "worker_test_support.h"

namespace orvalis::http {
namespace {

using testing::FullBacklogListener;
using testing::ReceivedRequest;
using testing::Reply;
using testing::respond;
using testing::TestServer;

using namespace std::chrono_literals;

// Options carry the user agent the server later sees, the connect and whole-request timeouts that
// the timeout tests shorten, and the test CA file so the TLS servers are accepted.
std::shared_ptr<HttpClient> make_client(std::chrono::milliseconds connect = 5s, std::chrono::milliseconds whole = 10s) {
    return testing::make_test_client({"orvalis-test/1", connect, whole, 10, testing::test_ca_file()});
}

// Blocks until http_fetch calls its done callback and returns what it was given; headers keep the
// order listed.
Result<FetchResponse> fetch(HttpClient& client, std::string url, std::optional<std::string> method = std::nullopt,
                            std::vector<Header> headers = {}, std::optional<std::string> body = std::nullopt) {
    HttpRequest request{std::move(url), std::move(method), HeaderMap{std::move(headers)}, std::move(body)};
    return testing::await<Result<FetchResponse>>([&](FetchDone done) { http_fetch(client, request, std::move(done)); });
}

Reply ok_text(const ReceivedRequest&) { return respond(200, "ok", {{"Content-Type", "text/plain"}}); }

TEST(HttpFetch, RewritesSubscriptionLinksAndChecksTheAddressFirst) {
    TestServer https(ok_text, true);
    TestServer plain(ok_text);
    auto client = make_client();
    const std::string tls_authority = "127.0.0.1:" + std::to_string(https.port());
    const std::string plain_authority = "127.0.0.1:" + std::to_string(plain.port());

    struct Case {
        std::string url;
        std::string error;   // empty: the fetch succeeds
        std::string target;  // what the server saw
        TestServer* server;
    };
    // Each URL is trimmed of Unicode white space and its scheme matched regardless of case; webcal
    // and webcals reach the TLS server, so both become https, and the path keeps its letter case.
    // Refused schemes name themselves, and invalid addresses are quoted untrimmed.
    const Case cases[] = {
        {"  WEBCAL://" + tls_authority + "/Team/Feed.ICS \n", "", "/Team/Feed.ICS", &https},
        {"webcals://" + tls_authority + "/a/B.ics", "", "/a/B.ics", &https},
        {"HTTP://" + plain_authority + "/Upper?Q=1", "", "/Upper?Q=1", &plain},
        {"\u3000http://" + plain_authority + "/wide-space\u00A0", "", "/wide-space", &plain},
        {"ftp://example.com/feed.ics", "Protocolo não suportado: ftp", "", nullptr},
        {"mailto:someone@example.com", "Protocolo não suportado: mailto", "", nullptr},
        {"  not a url  ", "Endereço inválido:   not a url  ", "", nullptr},
        {"", "Endereço inválido: ", "", nullptr},
        {"//example.com/feed", "Endereço inválido: //example.com/feed", "", nullptr},
        // Where libcurl's parser is stricter than WHATWG, which would repair both.
        {"https:example.com/feed", "Endereço inválido: https:example.com/feed", "", nullptr},
        {"https://exa\tmple.com/", "Endereço inválido: https://exa\tmple.com/", "", nullptr},
        // WHATWG would find no valid host and say "Endereço inválido"; the scheme is refused first.
        {"ftp://bad host/", "Protocolo não suportado: ftp", "", nullptr},
    };
    for (const Case& c : cases) {
        // Counting before and after proves exactly one request reached the chosen server.
        const std::size_t before = c.server ? c.server->requests().size() : 0;
        auto result = fetch(*client, c.url);
        if (c.error.empty()) {
            ASSERT_TRUE(result) << c.url << ": " << result.error();
            EXPECT_EQ(result->body, "ok");
            ASSERT_EQ(c.server->requests().size(), before + 1) << c.url;
            EXPECT_EQ(c.server->last_request().target, c.target) << c.url;
        } else {
            ASSERT_FALSE(result) << c.url;
            EXPECT_EQ(result.error(), c.error);
        }
    }
    // The address is checked before the method.
    auto both_wrong = fetch(*client, "nope", "BAD METHOD");
    ASSERT_FALSE(both_wrong);
    EXPECT_EQ(both_wrong.error(), "Endereço inválido: nope");
}

TEST(HttpFetch, SendsTheMethodAsWrittenAndRefusesNonTokens) {
    TestServer server(ok_text);
    auto client = make_client();
    const std::string url = server.origin() + "/m";
    // The method is sent byte for byte with no upper-casing, and GET when none is given.
    const std::pair<std::optional<std::string>, std::string> sent[] = {
        {std::nullopt, "GET"}, {"PROPFIND", "PROPFIND"}, {"get", "get"}, {"DELETE", "DELETE"}, {"POST", "POST"}};
    for (const auto& [method, expected] : sent) {
        auto result = fetch(*client, url, method);
        ASSERT_TRUE(result) << expected << ": " << result.error();
        EXPECT_EQ(server.last_request().method, expected);
    }
    const std::size_t count = server.requests().size();
    // An empty method, a space, CR LF and a parenthesis all fail the token check; the unchanged
    // request count shows none reached the server.
    for (const char* bad : {"", "GE T", "GET\r\n", "P(ST"}) {
        auto result = fetch(*client, url, std::string(bad));
        ASSERT_FALSE(result) << bad;
        EXPECT_EQ(result.error(), "Método HTTP inválido");
    }
    EXPECT_EQ(server.requests().size(), count);
}

TEST(HttpFetch, AddsDefaultHeadersOnlyWhenThePageNamedNone) {
    TestServer server(ok_text);
    auto client = make_client();
    const std::string url = server.origin() + "/h";

    ASSERT_TRUE(fetch(*client, url, std::nullopt, {{"X-Trace", "abc"}, {"X-Empty", ""}}));
    ReceivedRequest plain = server.last_request();
    ASSERT_NE(plain.header("User-Agent"), nullptr);
    EXPECT_EQ(*plain.header("User-Agent"), "orvalis-test/1");
    ASSERT_NE(plain.header("Accept"), nullptr);
    EXPECT_EQ(*plain.header("Accept"), "*/*");
    ASSERT_NE(plain.header("X-Trace"), nullptr);
    EXPECT_EQ(*plain.header("X-Trace"), "abc");
    ASSERT_NE(plain.header("X-Empty"), nullptr) << "an empty value is sent, not dropped";
    EXPECT_EQ(*plain.header("X-Empty"), "");

    // Names match regardless of case, so the page's value replaces the default instead of being
    // sent alongside it.
    ASSERT_TRUE(fetch(*client, url, std::nullopt, {{"accept", "text/calendar"}, {"USER-AGENT", "page"}}));
    ReceivedRequest named = server.last_request();
    EXPECT_EQ(named.count("Accept"), 1);
    EXPECT_EQ(*named.header("Accept"), "text/calendar");
    EXPECT_EQ(named.count("User-Agent"), 1);
    EXPECT_EQ(*named.header("User-Agent"), "page");
}

TEST(HttpFetch, SendsTheBodyAsGivenWithoutAContentType) {
    TestServer server(ok_text);
    auto client = make_client();
    const std::string url = server.origin() + "/b";

    // No Content-Type or Expect header is added to a POST body.
    ASSERT_TRUE(fetch(*client, url, "POST", {}, "a=1&b=ç"));
    ReceivedRequest posted = server.last_request();
    EXPECT_EQ(posted.body, "a=1&b=ç");
    EXPECT_EQ(posted.header("Content-Type"), nullptr);
    EXPECT_EQ(posted.header("Expect"), nullptr);

    // An empty body is still sent with Content-Length 0, whereas a GET with no body gets no
    // Content-Length.
    ASSERT_TRUE(fetch(*client, url, "PUT", {{"Content-Type", "text/plain"}}, ""));
    ReceivedRequest empty = server.last_request();
    EXPECT_EQ(empty.method, "PUT");
    ASSERT_NE(empty.header("Content-Length"), nullptr);
    EXPECT_EQ(*empty.header("Content-Length"), "0");
    EXPECT_EQ(*empty.header("Content-Type"), "text/plain");

    ASSERT_TRUE(fetch(*client, url, "GET"));
    EXPECT_EQ(server.last_request().header("Content-Length"), nullptr);
}

TEST(HttpFetch, RefusesABadHeaderBeforeAnythingIsSent) {
    TestServer server(ok_text);
    auto client = make_client();
    // Each list holds a CR LF or NUL in a value, or a name with a space, an empty name or one with
    // a colon; one bad header fails the request even after a good one.
    const std::vector<Header> bad[] = {
        {{"X-Inject", "a\r\nX-Evil: 1"}},
        {{"X-Nul", std::string("a\0b", 3)}},
        {{"Bad Name", "v"}},
        {{"", "v"}},
        {{"X-Ok", "fine"}, {"X:Colon", "v"}},
    };
    for (const auto& headers : bad) {
        auto result = fetch(*client, server.origin() + "/x", std::nullopt, headers);
        ASSERT_FALSE(result);
        // rfind at 0 checks the prefix, and the search for X-Evil shows the injected text is not
        // echoed in the error.
        EXPECT_EQ(result.error().rfind("pedido HTTP não enviado: ", 0), 0u) << result.error();
        EXPECT_EQ(result.error().find("X-Evil"), std::string::npos);
    }
    // No connection at all shows the check ran before connecting.
    EXPECT_EQ(server.connections(), 0);
    // A tab inside a value is allowed.
    ASSERT_TRUE(fetch(*client, server.origin() + "/x", std::nullopt, {{"X-Tab", "a\tb"}}));
}

TEST(HttpFetch, ReadsAnyStatusAsAnAnswer) {
    struct Case {
        std::string name;
        std::string raw;  // the whole answer
        int status;
        std::string body;
        std::optional<std::string> content_type;
    };
    // Builds a raw answer with a Content-Length matching the body; the chunked case is written by
    // hand instead.
    const auto answer = [](const std::string& status_and_headers, const std::string& body) {
        return "HTTP/1.1 " + status_and_headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // A Content-Type with a non-ASCII or control byte comes back as none, a tab is kept, an empty
    // header gives an empty string and the first of two wins. Only one leading byte-order mark is
    // removed, and invalid UTF-8 sequences are replaced in the body.
    const Case cases[] = {
        {"404 html", answer("404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\n", "<h1>no</h1>"), 404,
         "<h1>no</h1>", "text/html; charset=utf-8"},
        {"500", answer("500 Oops\r\n", "down"), 500, "down", std::nullopt},
        {"non-ascii type", answer("200 OK\r\nContent-Type: text/plain; name=\xC3\xA9\r\n", "x"), 200, "x",
         std::nullopt},
        {"control in type", answer("200 OK\r\nContent-Type: a\x01z\r\n", "x"), 200, "x", std::nullopt},
        {"tab in type", answer("200 OK\r\nContent-Type: text/plain;\tq=1\r\n", "x"), 200, "x", "text/plain;\tq=1"},
        {"empty type", answer("200 OK\r\nContent-Type:\r\n", "x"), 200, "x", ""},
        {"first type wins", answer("200 OK\r\nContent-Type: text/calendar\r\nContent-Type: text/html\r\n", "x"), 200,
         "x", "text/calendar"},
        {"one bom removed", answer("200 OK\r\n", "\xEF\xBB\xBF\xEF\xBB\xBF" "BEGIN:VCALENDAR"), 200,
         "\xEF\xBB\xBF" "BEGIN:VCALENDAR", std::nullopt},
        {"bom only", answer("200 OK\r\n", "\xEF\xBB\xBF"), 200, "", std::nullopt},
        {"invalid utf-8", answer("200 OK\r\n", "a\xFF" "b\xE2\x82" "c\xED\xA0\x80"), 200,
         "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", std::nullopt},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 200,
         "abcde", std::nullopt},
    };
    // The handler runs on the server's thread while the loop changes current, hence the mutex on
    // both sides.
    std::string current;
    std::mutex mutex;
    TestServer server([&](const ReceivedRequest&) {
        std::lock_guard guard(mutex);
        return Reply{current};
    });
    auto client = make_client();
    for (const Case& c : cases) {
        {
            std::lock_guard guard(mutex);
            current = c.raw;
        }
        auto result = fetch(*client, server.origin() + "/r");
        ASSERT_TRUE(result) << c.name << ": " << result.error();
        EXPECT_EQ(result->status, c.status) << c.name;
        EXPECT_EQ(result->body, c.body) << c.name;
        EXPECT_EQ(result->content_type, c.content_type) << c.name;
    }
}

TEST(HttpFetch, AnswerJsonHasTheThreeKeys) {
    // A missing content type is written as JSON null, not left out.
    const Json written = to_json(FetchResponse{404, "x", std::nullopt});
    EXPECT_EQ(written, (Json{{"status", 404}, {"body", "x"}, {"contentType", nullptr}}));
    EXPECT_EQ(to_json(FetchResponse{200, "", "text/plain"})["contentType"], "text/plain");
}

TEST(HttpFetch, FollowsTenRedirectsButNotEleven) {
    // "/hop/N" redirects to "/hop/N-1"; "/hop/0" answers.
    TestServer server([](const ReceivedRequest& request) {
        // substr(5) skips "/hop/" to read N, so /hop/10 takes ten redirects to arrive and /hop/11
        // eleven.
        const int n = std::stoi(request.target.substr(5));
        if (n == 0) return respond(200, "arrived");
        return respond(302, "", {{"Location", "/hop/" + std::to_string(n - 1)}});
    });
    auto client = make_client();
    auto ten = fetch(*client, server.origin() + "/hop/10");
    ASSERT_TRUE(ten) << ten.error();
    EXPECT_EQ(ten->body, "arrived");
    auto eleven = fetch(*client, server.origin() + "/hop/11");
    ASSERT_FALSE(eleven);
    EXPECT_NE(eleven.error().find("redirect"), std::string::npos) << eleven.error();
}

TEST(HttpFetch, RefusesARedirectToAnotherProtocol) {
    // The redirect target's scheme is checked too, and the error names it.
    TestServer server([](const ReceivedRequest&) { return respond(301, "", {{"Location", "ftp://127.0.0.1/x"}}); });
    auto client = make_client();
    auto result = fetch(*client, server.origin() + "/away");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("ftp"), std::string::npos) << result.error();
}

TEST(HttpFetch, TimesOutConnectingToAListenerThatNeverAccepts) {
    // A listener with a full backlog leaves the connect pending, so the 200 ms connect timeout
    // fires long before the 10 s whole-request one.
    FullBacklogListener listener;
    auto client = make_client(200ms, 10s);
    auto result = fetch(*client, "http://127.0.0.1:" + std::to_string(listener.port()) + "/");
    ASSERT_FALSE(result);
    // libcurl names the connect phase one way or the other, by which of its timers fires first.
    const bool connecting = result.error().find("Failed to connect") != std::string::npos ||
                            result.error().find("Connection timeout") != std::string::npos;
    EXPECT_TRUE(connecting) << result.error();
    EXPECT_NE(result.error().find("Timeout was reached"), std::string::npos) << result.error();
}

TEST(HttpFetch, TimesOutWhenTheAnswerNeverComes) {
    // The server takes the request and never answers, so the 300 ms whole-request limit ends it;
    // "imed out" matches the text whatever the case of its first letter.
    TestServer server([](const ReceivedRequest&) { return Reply{"", false, true}; });
    auto client = make_client(5s, 300ms);
    auto result = fetch(*client, server.origin() + "/slow");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("imed out"), std::string::npos) << result.error();
}

TEST(HttpFetch, FailsWhenTheConnectionDropsInsideTheBody) {
    TestServer server([](const ReceivedRequest&) {
        // Content-Length promises 100 bytes but ten arrive before the close, so the error must
        // report the 90 missing.
        return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b", true};
    });
    auto client = make_client();
    auto result = fetch(*client, server.origin() + "/cut");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("90 bytes"), std::string::npos) << result.error();
}

TEST(HttpFetch, ReusesOneConnectionForSequentialRequests) {
    // Five calls over a single connection, on plain and TLS alike, show the client keeps it open
    // between requests.
    for (const bool tls : {false, true}) {
        TestServer server(ok_text, tls);
        auto client = make_client();
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(fetch(*client, server.origin() + "/again"));
        EXPECT_EQ(server.connections(), 1) << (tls ? "https" : "http");
    }
}

// Far more than one read of libcurl takes: the rest must still be seen as readable.
TEST(HttpFetch, ReadsALargeAnswerWhole) {
    // Six MiB of x with a letter every 4096 bytes, cycling a to z, so a lost or repeated block
    // changes the content and not only the size.
    std::string body(6 << 20, 'x');
    for (std::size_t i = 0; i < body.size(); i += 4096) body[i] = static_cast<char>('a' + i / 4096 % 26);
    for (const bool tls : {false, true}) {
        TestServer server([&](const ReceivedRequest&) { return respond(200, body); }, tls);
        auto client = make_client();
        auto result = fetch(*client, server.origin() + "/large");
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->body.size(), body.size()) << (tls ? "https" : "http");
        // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing megabytes of body.
        EXPECT_TRUE(result->body == body) << (tls ? "https" : "http");
    }
}

TEST(HttpFetch, ServesParallelCallersFromOneClient) {
    TestServer server(ok_text, true);
    auto client = make_client();
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // Six threads of ten calls each share one client against a TLS server reached as localhost;
    // all 60 must succeed.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) good += fetch(*client, server.origin("localhost") + "/p") ? 1 : 0;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 60);
}

TEST(ErrorChainText, AppendsCausesThatAreNotContainedYet) {
    struct Case {
        HttpError error;
        std::string text;
    };
    // Each cause is appended after ": " unless the text built so far already contains it, and
    // empty causes are skipped; for "a" with "b" then "a: b", the second cause is already in "a:
    // b" and adds nothing.
    const Case cases[] = {
        {{"error sending request", {}}, "error sending request"},
        {{"error sending request", {"connection refused"}}, "error sending request: connection refused"},
        {{"timed out: connection refused", {"connection refused"}}, "timed out: connection refused"},
        {{"a", {"b", "c"}}, "a: b: c"},
        {{"a", {"b", "a: b"}}, "a: b"},
        {{"a", {"", "b"}}, "a: b"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_chain_text(c.error), c.text);
}

TEST(HttpRequestReader, ReadsObjectsAndArrays) {
    // Unknown keys are ignored, and a null method reads as none.
    auto object = JsonReader<HttpRequest>::read(
        Json{{"url", "u"}, {"method", nullptr}, {"headers", {{"A", "1"}}}, {"body", "b"}, {"extra", 1}});
    ASSERT_TRUE(object) << object.error();
    EXPECT_EQ(object->url, "u");
    EXPECT_FALSE(object->method);
    ASSERT_TRUE(object->headers);
    EXPECT_EQ(object->headers->entries.size(), 1u);
    EXPECT_EQ(object->body, "b");

    // An array fills the fields by position, so two elements give url and method.
    auto array = JsonReader<HttpRequest>::read(Json::array({"u", "POST"}));
    ASSERT_TRUE(array) << array.error();
    EXPECT_EQ(array->method, "POST");

    // The texts name the missing field, the wrong length against four fields, or the JSON type
    // found where a string or object was expected.
    const std::pair<Json, std::string> errors[] = {
        {Json::object(), "missing field `url`"},
        {Json::array(), "invalid length 0, expected struct HttpRequest with 4 elements"},
        {Json("text"), "invalid type: string \"text\", expected struct HttpRequest"},
        {Json{{"url", "u"}, {"headers", {{"A", 1}}}}, "invalid type: integer `1`, expected a string"},
        {Json{{"url", 5}}, "invalid type: integer `5`, expected a string"},
        {Json{{"url", "u"}, {"body", false}}, "invalid type: boolean `false`, expected a string"},
    };
    for (const auto& [value, message] : errors) {
        auto result = JsonReader<HttpRequest>::read(value);
        ASSERT_FALSE(result) << value.dump();
        EXPECT_EQ(result.error(), message);
    }
}

TEST(HttpText, TrimsUnicodeWhiteSpaceOnly) {
    // Only characters with the Unicode White_Space property are trimmed, from both ends; inner
    // spaces stay.
    const std::pair<std::string, std::string> cases[] = {
        {" \t\n x \r", "x"},
        {"\u3000\u2003x\u00A0\u2029", "x"},
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not White_Space
        {"   ", ""},
        {"a b", "a b"},
    };
    for (const auto& [input, trimmed] : cases) EXPECT_EQ(trim_unicode_space(input), trimmed) << input;
}

}  // namespace
}  // namespace orvalis::http
