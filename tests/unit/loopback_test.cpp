/*
 * Tests the sign-in's loopback redirect listener and its helpers: binding, deciding each redirect
 * request, parsing the query, detecting a complete request head and building the result page.
 * RunningListener runs an asio io_context on a thread of its own with wait_for_redirect armed, and
 * its callback fulfils a promise that the test reads. Raw-socket helpers send requests and read
 * until the server closes. Each answer is split into status line, head and body and checked with
 * the outcome. Non-redirect requests get a 404 and the wait continues.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <asio/executor_work_guard.hpp>

#include <future>
#include <thread>

#include "oauth/loopback.h"
#include "oauth/redirect_request.h"
#include "raw_http_client.h"

namespace orvalis::oauth {
namespace {

using namespace std::chrono_literals;
using testing::connect_to;
using testing::read_to_end;
using testing::send_all;

// Compared byte for byte; one case sends the same characters in a different letter case and must
// be refused.
const std::string state = "Zq3sTATEvalue0123456789abcdefXYZ";

// A listener serving on a thread of its own, as the sign-in serves it.
struct RunningListener {
    asio::io_context io;
    // The work guard keeps io.run from returning while nothing is pending.
    asio::executor_work_guard<asio::io_context::executor_type> busy = asio::make_work_guard(io);
    // An immediately invoked lambda turns a bind failure into a constructor exception. It relies
    // on io being declared before acceptor.
    asio::ip::tcp::acceptor acceptor = [this] {
        auto bound = bind_loopback_listener(io);
        if (!bound) throw std::runtime_error(bound.error());
        return std::move(*bound);
    }();
    std::promise<Result<std::string>> promise;
    std::future<Result<std::string>> outcome = promise.get_future();
    RedirectWait wait;
    std::thread runner;

    explicit RunningListener(std::chrono::milliseconds read_limit = redirect_read_limit) {
        // The callback runs on the runner thread and fulfils the promise that the test thread
        // waits on through outcome.
        wait = wait_for_redirect(acceptor, state, read_limit,
                                 [this](Result<std::string> result) { promise.set_value(std::move(result)); });
        // The runner starts only after the wait is armed.
        runner = std::thread([this] { io.run(); });
    }
    ~RunningListener() {
        // Stopping and joining the runner first means wait.stop never runs alongside a handler on
        // the io thread.
        io.stop();
        runner.join();
        wait.stop();
    }
    std::uint16_t port() const { return acceptor.local_endpoint().port(); }
};

struct Answer {
    std::string status_line;
    std::string head;
    std::string body;
    std::size_t content_length = 0;
};

// The head keeps the final CRLF of its last header line, so searching for "\r\nName: value\r\n"
// also finds the last header. With no blank line at all, every field stays empty.
Answer split_answer(const std::string& raw) {
    Answer answer;
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end == std::string::npos) return answer;
    answer.head = raw.substr(0, head_end + 2);
    answer.status_line = raw.substr(0, raw.find("\r\n"));
    answer.body = raw.substr(head_end + 4);
    const std::size_t length = answer.head.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and std::stoul stops at the CR, so "Content-Length:
    // 12\r\n" gives 12.
    if (length != std::string::npos) answer.content_length = std::stoul(answer.head.substr(length + 16));
    return answer;
}

// Sends one request on a connection of its own and reads the whole answer.
Answer exchange(std::uint16_t port, std::string_view request) {
    // A failed connect returns an empty Answer, which then fails the status-line checks.
    const int fd = connect_to(port);
    if (fd < 0) return {};
    send_all(fd, request);
    // read_to_end reads until the server closes, which it does after each answer.
    const std::string raw = read_to_end(fd);
    ::close(fd);
    return split_answer(raw);
}

// Adds a Host header and the blank line that ends the head.
std::string request_for(std::string_view line) { return std::string(line) + "\r\nHost: 127.0.0.1\r\n\r\n"; }

TEST(LoopbackListener, BindsTheLoopbackAddressOnASystemPort) {
    asio::io_context io;
    auto listener = bind_loopback_listener(io);
    ASSERT_TRUE(listener) << listener.error();
    EXPECT_EQ(listener->local_endpoint().address().to_string(), "127.0.0.1");
    EXPECT_NE(listener->local_endpoint().port(), 0);
    // Another loopback address of this machine finds nothing there.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in other{};
    other.sin_family = AF_INET;
    other.sin_addr.s_addr = htonl(0x7F000002);
    other.sin_port = htons(listener->local_endpoint().port());
    EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&other), sizeof other), 0);
    ::close(fd);
}

// Runs each request against a fresh listener and checks the status line, the Content-Type and
// Connection headers, the byte count of the body, a piece of the page and the decided code or
// failure text.
TEST(WaitForRedirect, DecidesEachRequest) {
    struct Case {
        std::string name;
        std::string request;
        std::string status_line;
        std::string page_holds;  // empty: the body must be empty
        bool succeeds;
        std::string outcome;  // the code, or the failure text
    };
    const std::string good = "/?code=abc&state=" + state;
    const Case cases[] = {
        {"get", request_for("GET " + good + " HTTP/1.1"), "HTTP/1.1 200 OK", "Conta ligada", true, "abc"},
        {"post", request_for("POST " + good + " HTTP/1.1"), "HTTP/1.1 200 OK", "Conta ligada", true, "abc"},
        {"callback path", request_for("GET /callback?code=abc&state=" + state + " HTTP/1.1"), "HTTP/1.1 200 OK",
         "Conta ligada", true, "abc"},
        {"last code wins", request_for("GET /?state=" + state + "&code=a&code=b HTTP/1.1"), "HTTP/1.1 200 OK",
         "Conta ligada", true, "b"},
        {"code decoded", request_for("GET /?code=4%2F0A+b&state=" + state + " HTTP/1.1"), "HTTP/1.1 200 OK",
         "Conta ligada", true, "4/0A b"},
        {"code before error", request_for("GET /?error=x&code=abc&state=" + state + " HTTP/1.1"), "HTTP/1.1 200 OK",
         "Conta ligada", true, "abc"},
        {"missing state", request_for("GET /?code=abc HTTP/1.1"), "HTTP/1.1 400 Bad Request",
         "Resposta inválida (state).", false, "Resposta de autorização inválida"},
        {"state of another case", request_for("GET /?code=abc&state=zq3statevalue0123456789abcdefxyz HTTP/1.1"),
         "HTTP/1.1 400 Bad Request", "Resposta inválida (state).", false, "Resposta de autorização inválida"},
        {"error with description",
         request_for("GET /?error=access_denied&error_description=The+user+cancelled HTTP/1.1"),
         "HTTP/1.1 400 Bad Request", "<p style=\"color:#5D6B7A\">The user cancelled</p>", false,
         "Autorização recusada: The user cancelled"},
        {"error alone", request_for("GET /?error=access_denied HTTP/1.1"), "HTTP/1.1 400 Bad Request",
         "<p style=\"color:#5D6B7A\">access_denied</p>", false, "Autorização recusada: access_denied"},
        {"empty description", request_for("GET /?error=access_denied&error_description= HTTP/1.1"),
         "HTTP/1.1 400 Bad Request", "<p style=\"color:#5D6B7A\"></p>", false, "Autorização recusada: "},
        {"markup shown as text", request_for("GET /?error=x&error_description=%3Cb%3Eoi%3C/b%3E HTTP/1.1"),
         "HTTP/1.1 400 Bad Request", "&lt;b&gt;oi&lt;/b&gt;", false, "Autorização recusada: <b>oi</b>"},
        {"non-ASCII description", request_for("GET /?error=x&error_description=n%C3%A3o HTTP/1.1"),
         "HTTP/1.1 400 Bad Request", "<p style=\"color:#5D6B7A\">não</p>", false, "Autorização recusada: não"},
    };
    // Each listener decides once, so every case needs a new one.
    for (const Case& c : cases) {
        RunningListener listener;
        const Answer answer = exchange(listener.port(), c.request);
        EXPECT_EQ(answer.status_line, c.status_line) << c.name;
        EXPECT_NE(answer.head.find("\r\nContent-Type: text/html; charset=utf-8\r\n"), std::string::npos) << c.name;
        EXPECT_NE(answer.head.find("\r\nConnection: close\r\n"), std::string::npos) << c.name;
        // Counted in bytes: every failure page says "Não".
        EXPECT_EQ(answer.content_length, answer.body.size()) << c.name;
        EXPECT_NE(answer.body.find(c.page_holds), std::string::npos) << c.name << ": " << answer.body;
        ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready) << c.name;
        const Result<std::string> outcome = listener.outcome.get();
        ASSERT_EQ(outcome.ok(), c.succeeds) << c.name;
        EXPECT_EQ(c.succeeds ? *outcome : outcome.error(), c.outcome) << c.name;
        // The deciding connection is the last one served.
        const int late = connect_to(listener.port());
        if (late >= 0) {
            send_all(late, request_for("GET " + good + " HTTP/1.1"));
            timeval brief{0, 100'000};
            ::setsockopt(late, SOL_SOCKET, SO_RCVTIMEO, &brief, sizeof brief);
            EXPECT_EQ(read_to_end(late), "") << c.name;
            ::close(late);
        }
    }
}

// Requests without both code and state, or that are malformed or incomplete, each get an empty
// 404, and the outcome stays pending. A valid request then still decides.
TEST(WaitForRedirect, AnswersAnythingElse404AndKeepsWaiting) {
    const std::string cases[] = {
        request_for("GET /favicon.ico HTTP/1.1"),
        request_for("GET /?state=" + state + " HTTP/1.1"),
        request_for("GET"),
        "\r\n\r\n",
        // The address does not parse (port out of range), so it carries no parameters.
        request_for("GET :99999/?code=abc&state=" + state + " HTTP/1.1"),
        // Closed without a blank line.
        "GET /?other=x",
    };
    RunningListener listener;
    for (const std::string& request : cases) {
        const int fd = connect_to(listener.port());
        ASSERT_GE(fd, 0);
        send_all(fd, request);
        ::shutdown(fd, SHUT_WR);
        const Answer answer = split_answer(read_to_end(fd));
        ::close(fd);
        EXPECT_EQ(answer.status_line, "HTTP/1.1 404 Not Found") << request;
        EXPECT_NE(answer.head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << request;
        EXPECT_EQ(answer.body, "") << request;
        EXPECT_EQ(listener.outcome.wait_for(0s), std::future_status::timeout) << request;
    }
    const Answer served = exchange(listener.port(), request_for("GET /?code=last&state=" + state + " HTTP/1.1"));
    EXPECT_EQ(served.status_line, "HTTP/1.1 200 OK");
    ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(*listener.outcome.get(), "last");
}

TEST(WaitForRedirect, ASilentConnectionIsAnswered404AfterTheReadLimitThenTheNextIsServed) {
    // With a 200 ms read limit, a silent connection gets a 404 and the next connection, accepted
    // after it, is then decided.
    RunningListener listener(200ms);
    const int silent = connect_to(listener.port());
    ASSERT_GE(silent, 0);
    std::this_thread::sleep_for(50ms);  // so the silent one is accepted first
    auto next = std::async(std::launch::async, [&] {
        return exchange(listener.port(), request_for("GET /?code=next&state=" + state + " HTTP/1.1"));
    });
    // Blocks until the read limit answers the silent connection; only then can next be served.
    const Answer first = split_answer(read_to_end(silent));
    ::close(silent);
    EXPECT_EQ(first.status_line, "HTTP/1.1 404 Not Found");
    EXPECT_NE(first.head.find("\r\nContent-Length: 0\r\n"), std::string::npos);
    EXPECT_EQ(next.get().status_line, "HTTP/1.1 200 OK");
    ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(*listener.outcome.get(), "next");
}

// The first request's oversized header sits after a request line that fits in 16 KiB, so it still
// succeeds. The second pads the query with redirect_request_limit bytes, which pushes state past
// the cut.
TEST(WaitForRedirect, JudgesAnOversizedRequestOnItsFirst16KiB) {
    {
        RunningListener listener;
        const std::string request =
            "GET /?code=abc&state=" + state + " HTTP/1.1\r\nX-Pad: " + std::string(20000, 'a') + "\r\n\r\n";
        const int fd = connect_to(listener.port());
        send_all(fd, request);
        ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(*listener.outcome.get(), "abc");
        ::close(fd);
    }
    {
        // The state lies beyond the first 16,384 bytes, so it is missing.
        RunningListener listener;
        const std::string request =
            "GET /?code=abc&pad=" + std::string(redirect_request_limit, 'p') + "&state=" + state + " HTTP/1.1\r\n\r\n";
        const int fd = connect_to(listener.port());
        send_all(fd, request);
        ASSERT_EQ(listener.outcome.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(listener.outcome.get().error(), "Resposta de autorização inválida");
        ::close(fd);
    }
}

// The stop is posted onto the io thread, so it runs between handlers. The partly read connection
// is closed without an answer, and the outcome never arrives.
TEST(WaitForRedirect, StoppingClosesTheConnectionBeingRead) {
    RunningListener listener;
    const int fd = connect_to(listener.port());
    ASSERT_GE(fd, 0);
    send_all(fd, "GET /?code=abc");
    std::this_thread::sleep_for(50ms);
    std::promise<void> stopped;
    asio::post(listener.io, [&] {
        listener.wait.stop();
        stopped.set_value();
    });
    stopped.get_future().wait();
    EXPECT_EQ(read_to_end(fd), "");
    ::close(fd);
    EXPECT_EQ(listener.outcome.wait_for(100ms), std::future_status::timeout);
}

// Checks that the last duplicate wins, that + becomes a space, that malformed percent escapes are
// kept as text, and that empty pairs are dropped. Also checks that a fragment ends the query, that
// a target with an unparsable authority yields no parameters, and that invalid bytes become a
// three-byte replacement sequence.
TEST(RedirectQuery, ReadsTheTargetLikeABrowserAddress) {
    using Map = std::map<std::string, std::string>;
    const std::pair<std::string, Map> cases[] = {
        {"GET /?a=1&b=2 HTTP/1.1", {{"a", "1"}, {"b", "2"}}},
        {"GET /?a=1&a=2&a=3", {{"a", "3"}}},
        {"GET /?a+b=c+d&e=%41%zz%4", {{"a b", "c d"}, {"e", "A%zz%4"}}},
        {"GET /?&&flag&=v&x==y", {{"flag", ""}, {"", "v"}, {"x", "=y"}}},
        {"GET /?a=1#b=2", {{"a", "1"}}},
        {"GET /#?a=1", {}},
        {"GET ?a=1", {{"a", "1"}}},
        {"GET \\x?a=1", {{"a", "1"}}},
        {"GET http://evil.example/?a=1", {{"a", "1"}}},
        {"GET @other.example/?a=1", {{"a", "1"}}},
        {"GET :8080/?a=1", {{"a", "1"}}},
        {"GET :65536/?a=1", {}},
        {"GET :80x/?a=1", {}},
        {"GET .1/?a=1", {}},
        {"GET %3C/?a=1", {}},
        {"GET @/?a=1", {}},
        {"GET @[::1]/?a=1", {{"a", "1"}}},
        {"GET @127.1/?a=1", {{"a", "1"}}},
        {"GET   \t /?a=1   HTTP/1.1", {{"a", "1"}}},
        {"GET\xC2\xA0/?a=1", {{"a", "1"}}},
        {"GET /?a=%C3%A3&b=%FF&c=\xFF", {{"a", "\xC3\xA3"}, {"b", "\xEF\xBF\xBD"}, {"c", "\xEF\xBF\xBD"}}},
        {"GET /?a=1\r\nHost: x\r\n\r\n", {{"a", "1"}}},
        {"GET /?a=1\x01", {{"a", "1"}}},
        {"GET", {}},
        {"", {}},
    };
    // The whole request text goes in, and only its query parameters come out.
    for (const auto& [request, expected] : cases) EXPECT_EQ(redirect_query(request), expected) << request;
}

// True only once a CRLF CRLF appears anywhere; bytes after it make no difference.
TEST(RequestHeadComplete, NeedsTheBlankLine) {
    EXPECT_FALSE(request_head_complete(""));
    EXPECT_FALSE(request_head_complete("\r\n\r"));
    EXPECT_TRUE(request_head_complete("\r\n\r\n"));
    EXPECT_FALSE(request_head_complete("GET / HTTP/1.1\r\n"));
    EXPECT_TRUE(request_head_complete("GET / HTTP/1.1\r\n\r\nbody"));
}

// The success page ignores its message argument. The failure page escapes &, < and > but leaves
// quotes alone, and text that is already escaped, such as "&lt;", is escaped again.
TEST(ResultPage, IsOneLineWithTheLogoAndEscapedText) {
    const std::string success = result_page_html(true, "ignored <b>");
    EXPECT_EQ(success.find('\n'), std::string::npos);
    EXPECT_EQ(success.rfind("<!doctype html><html lang=\"pt\"><head><meta charset=\"utf-8\"><title>orvalis</title>", 0),
              0u);
    for (const char* piece :
         {"font-family:'Segoe UI',system-ui,sans-serif;background:#F3F5F7;color:#17202B;display:grid;"
          "place-items:center;height:100vh;margin:0",
          "<div style=\"text-align:center;max-width:420px\"><svg ",
          "width=\"56\" height=\"56\" viewBox=\"0 0 1024 1024\"",
          "<rect x=\"48\" y=\"48\" width=\"928\" height=\"928\" rx=\"210\" fill=\"#2C447F\"/>",
          "<path d=\"M220 716A292 292 0 0 1 804 716\" fill=\"none\" stroke=\"#fff\" stroke-width=\"58\" "
          "stroke-linecap=\"round\"/>",
          "<circle cx=\"512\" cy=\"424\" r=\"96\" fill=\"#F5B544\"/></svg>",
          "<h1 style=\"font-weight:600;font-size:22px\">Conta ligada</h1>",
          "<p style=\"color:#5D6B7A\">Pode fechar este separador e voltar ao orvalis.</p></div></body></html>"}) {
        EXPECT_NE(success.find(piece), std::string::npos) << piece;
    }
    EXPECT_EQ(success.find("ignored"), std::string::npos);

    const std::string failure = result_page_html(false, "a&lt; <i> \"q\" 'r'");
    EXPECT_NE(failure.find("<h1 style=\"font-weight:600;font-size:22px\">Não foi possível ligar a conta</h1>"),
              std::string::npos);
    EXPECT_NE(failure.find("<p style=\"color:#5D6B7A\">a&amp;lt; &lt;i&gt; \"q\" 'r'</p>"), std::string::npos);
}

}  // namespace
}  // namespace orvalis::oauth
