#pragma once

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "http/url.h"

namespace orvalis::http {

struct HttpClientSettings {
    std::string user_agent;
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(20)};
    // From connecting until the whole answer body has been read.
    std::chrono::milliseconds request_timeout{std::chrono::seconds(90)};
    long max_redirects = 10;
    // Trusted certificates in place of the system's bundle; empty uses the system's.
    std::string ca_file;
};

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    std::string method = "GET";
    Url url;
    // Sent in this order; the client adds its user agent and "Accept: */*" only when
    // no header of that name is here. A header that HTTP does not allow fails the
    // exchange before anything is sent.
    std::vector<Header> headers;
    // Sent as given; nothing is added for it but its length.
    std::optional<std::string> body;
    // An answer with this status is not read beyond its headers.
    std::optional<std::uint16_t> abandon_status;
};

struct Answer {
    std::uint16_t status = 0;
    // The headers of the final answer (after redirects), in arrival order.
    std::vector<Header> headers;
    std::string body;
    // Set when the body could not be read whole: the error's text with its causes.
    std::optional<std::string> body_error;
    // The body was left unread on purpose (Request::abandon_status).
    bool abandoned = false;

    // The first header of that name, compared without case.
    const std::string* header(std::string_view name) const;
};

// Receives the answer of one request: any status is an answer; the failure is the text
// of a failed exchange (error_chain_text).
using AnswerDone = std::function<void(Result<Answer>)>;

// The one HTTP client of the process. Every transfer runs on libcurl's multi interface,
// driven by `io`: socket readiness and time-outs are waited for there, so a waiting
// request holds no thread. One multi handle keeps the open connections for the next
// request; DNS answers and TLS sessions are shared by every transfer.
class HttpClient {
public:
    static Result<std::shared_ptr<HttpClient>> create(HttpClientSettings settings, asio::any_io_executor io);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientSettings& settings() const;
    // The event loop the transfers run on; the host's other network waits use it too.
    const asio::any_io_executor& executor() const;

    // Starts one request and returns at once. `done` is called once, through executor()
    // and never from within this call, with the whole answer or the failure. Safe from
    // any thread. A transfer still running keeps what it needs alive after the client goes.
    void send(Request request, AnswerDone done);

private:
    struct Impl;
    explicit HttpClient(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl;
};

}  // namespace orvalis::http
