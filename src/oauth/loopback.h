#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis::oauth {

// How long one read of a browser's request may wait; every read starts it anew.
inline constexpr std::chrono::milliseconds redirect_read_limit{std::chrono::seconds(5)};

// A listening TCP socket on 127.0.0.1 at a port the system picks, served on `io`; fails
// with the system's text.
Result<asio::ip::tcp::acceptor> bind_loopback_listener(const asio::any_io_executor& io);
Result<asio::ip::tcp::acceptor> bind_loopback_listener(asio::io_context& io);

// Writes one complete answer with an HTML body and closes nothing. Failures are
// ignored: the sign-in does not depend on the browser getting the page.
void write_http_response(asio::ip::tcp::socket& connection, std::string_view status, std::string_view body);

namespace detail {
struct RedirectSession;
}

// A running wait_for_redirect. Destroying it (or stop()) closes the connection being
// served and stops accepting; its callback is then never called.
class RedirectWait {
public:
    RedirectWait() = default;
    explicit RedirectWait(std::shared_ptr<detail::RedirectSession> session);
    RedirectWait(RedirectWait&& other) noexcept;
    RedirectWait& operator=(RedirectWait&& other) noexcept;
    RedirectWait(const RedirectWait&) = delete;
    RedirectWait& operator=(const RedirectWait&) = delete;
    ~RedirectWait();

    void stop();

private:
    std::shared_ptr<detail::RedirectSession> m_session;
};

// Serves the listener's connections one at a time, on the listener's executor, which
// must run one handler at a time (a strand, or an io_context on one thread), until
// one decides the sign-in; then `done` gets the authorisation code or the failure
// text, once. Anything else is answered 404 and the next connection is taken.
[[nodiscard]] RedirectWait wait_for_redirect(asio::ip::tcp::acceptor& listener, std::string expected_state,
                                             std::chrono::milliseconds read_limit,
                                             std::function<void(Result<std::string>)> done);

}  // namespace orvalis::oauth
