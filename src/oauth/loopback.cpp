#include "oauth/loopback.h"

#include <asio/steady_timer.hpp>

#include <array>
#include <cstdint>

#include "oauth/redirect_request.h"

namespace orvalis::oauth {

Result<asio::ip::tcp::acceptor> bind_loopback_listener(asio::io_context& io) {
    return bind_loopback_listener(io.get_executor());
}

// Port 0 lets the system choose; each step runs only if the steps before it succeeded, and the
// first error's text is the failure.
Result<asio::ip::tcp::acceptor> bind_loopback_listener(const asio::any_io_executor& io) {
    asio::ip::tcp::acceptor listener(io);
    asio::error_code error;
    const asio::ip::tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    listener.open(loopback.protocol(), error);
    if (!error) listener.bind(loopback, error);
    if (!error) listener.listen(asio::socket_base::max_listen_connections, error);
    if (!error) (void)listener.local_endpoint(error);
    if (error) return fail(error.message());
    return listener;
}

void write_http_response(asio::ip::tcp::socket& connection, std::string_view status, std::string_view body) {
    // For a 10-byte body the head ends with Content-Length: 10, then Connection: close and the
    // blank line before the body.
    std::string text = "HTTP/1.1 ";
    text += status;
    text += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    text += std::to_string(body.size());
    text += "\r\nConnection: close\r\n\r\n";
    text += body;
    // Never wait on a browser that does not read: a write that cannot go out at once
    // ends the writing like any other failure. The page is far smaller than a socket buffer.
    asio::error_code error;
    connection.non_blocking(true, error);
    std::size_t written = 0;
    while (written < text.size()) {
        const std::size_t sent = connection.write_some(asio::buffer(text.data() + written, text.size() - written), error);
        if (error == asio::error::interrupted) continue;
        if (error || sent == 0) return;
        written += sent;
    }
}

namespace detail {

struct RedirectSession : std::enable_shared_from_this<RedirectSession> {
    RedirectSession(asio::ip::tcp::acceptor& listener, std::string state, std::chrono::milliseconds limit,
                    std::function<void(Result<std::string>)> callback)
        : listener(listener),
          expected_state(std::move(state)),
          read_limit(limit),
          done(std::move(callback)),
          connection(listener.get_executor()),
          read_timer(listener.get_executor()) {}

    asio::ip::tcp::acceptor& listener;
    const std::string expected_state;
    const std::chrono::milliseconds read_limit;
    std::function<void(Result<std::string>)> done;
    asio::ip::tcp::socket connection;
    asio::steady_timer read_timer;
    // A request longer than this is cut at this size and decided on what fits.
    std::array<char, redirect_request_limit> buffer{};
    std::size_t filled = 0;
    // Tells a late timer apart from the one of the read in progress.
    std::uint64_t read_number = 0;
    bool reading = false;
    bool stopped = false;

    void accept_next() {
        listener.async_accept(connection,
                              [self = shared_from_this()](const asio::error_code& error) { self->on_accept(error); });
    }

    void on_accept(const asio::error_code& error) {
        if (stopped) return;
        if (error) {
            finish(fail(error.message()));
            return;
        }
        buffer.fill(0);
        filled = 0;
        read_more();
    }

    void read_more() {
        const std::uint64_t number = ++read_number;
        reading = true;
        // The limit holds per read, not per connection: with 5 seconds, a browser that sends a
        // byte every 4 seconds is never cut off by the timer.
        read_timer.expires_after(read_limit);
        read_timer.async_wait([self = shared_from_this(), number](const asio::error_code& error) {
            // A timer from an earlier read, or one that fires after its read has ended, does
            // nothing.
            if (error || self->stopped || !self->reading || self->read_number != number) return;
            // The read then ends with "aborted", which stops reading like any other end.
            asio::error_code ignored;
            self->connection.cancel(ignored);
        });
        connection.async_read_some(asio::buffer(buffer.data() + filled, buffer.size() - filled),
                                   [self = shared_from_this()](const asio::error_code& error, std::size_t count) {
                                       self->on_read(error, count);
                                   });
    }

    void on_read(const asio::error_code& error, std::size_t count) {
        // Cleared at once, so the timer of this read can no longer cancel anything.
        reading = false;
        if (stopped) return;
        read_timer.cancel();
        // Bytes are counted even when an error ends the read.
        filled += count;
        // Closed, failed, timed out, full or a whole header block: the bytes so far are
        // the request, even none.
        const bool complete = error || count == 0 || filled == buffer.size() ||
                              request_head_complete(std::string_view(buffer.data(), filled));
        if (!complete) {
            read_more();
            return;
        }
        const RedirectDecision decision = decide_redirect(std::string_view(buffer.data(), filled), expected_state);
        // The answer is written and the connection closed before done runs, so the browser is sent
        // its page first.
        write_http_response(connection, decision.status, decision.body);
        close_connection();
        switch (decision.kind) {
            case RedirectDecision::Kind::code:
                finish(decision.value);
                return;
            case RedirectDecision::Kind::refused:
            case RedirectDecision::Kind::mismatch:
                finish(fail(decision.failure_text()));
                return;
            // Not a decision for this sign-in, so the same socket object takes the next
            // connection.
            case RedirectDecision::Kind::nothing:
                accept_next();
                return;
        }
    }

    void close_connection() {
        asio::error_code ignored;
        connection.close(ignored);
    }

    // done is moved out and cleared before it runs, so it runs at most once, even if it stops or
    // destroys the wait.
    void finish(Result<std::string> outcome) {
        stopped = true;
        auto callback = std::move(done);
        done = nullptr;
        if (callback) callback(std::move(outcome));
    }

    // Repeated calls do nothing. Clearing done means no outcome is reported, and cancelling makes
    // each pending handler run, see stopped and return.
    void stop() {
        if (stopped) return;
        stopped = true;
        done = nullptr;
        close_connection();
        read_timer.cancel();
        asio::error_code ignored;
        listener.cancel(ignored);
    }
};

}  // namespace detail

RedirectWait::RedirectWait(std::shared_ptr<detail::RedirectSession> session) : m_session(std::move(session)) {}

RedirectWait::RedirectWait(RedirectWait&& other) noexcept : m_session(std::move(other.m_session)) {}

// The session held before is stopped, not just released.
RedirectWait& RedirectWait::operator=(RedirectWait&& other) noexcept {
    if (this != &other) {
        stop();
        m_session = std::move(other.m_session);
    }
    return *this;
}

RedirectWait::~RedirectWait() { stop(); }

// exchange leaves the handle empty, so a repeated stop, the destructor after stop or a moved-from
// wait does nothing.
void RedirectWait::stop() {
    if (auto session = std::exchange(m_session, nullptr)) session->stop();
}

// Accepting starts before this returns; dropping the returned wait stops the session at once,
// which is why it must be kept.
RedirectWait wait_for_redirect(asio::ip::tcp::acceptor& listener, std::string expected_state,
                               std::chrono::milliseconds read_limit, std::function<void(Result<std::string>)> done) {
    auto session =
        std::make_shared<detail::RedirectSession>(listener, std::move(expected_state), read_limit, std::move(done));
    session->accept_next();
    return RedirectWait(session);
}

}  // namespace orvalis::oauth
