#pragma once

#include <chrono>
#include <cstdint>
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

// The one HTTP client of the process. DNS answers and TLS sessions are shared by every
// thread that sends through it; open connections are kept for the next request.
class HttpClient {
public:
    static Result<std::shared_ptr<HttpClient>> create(HttpClientSettings settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientSettings& settings() const;

    // Sends one request and waits for the whole answer. Any status is an answer; the
    // failure is the text of a failed exchange (error_chain_text). Safe from any thread.
    Result<Answer> send(const Request& request);

private:
    struct Impl;
    explicit HttpClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace orvalis::http
