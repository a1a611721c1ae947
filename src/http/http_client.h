#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/result.h"

namespace orvalis::http {

struct HttpClientSettings {
    std::string user_agent;
    std::chrono::seconds connect_timeout{20};
    // From connecting until the whole answer body has been read.
    std::chrono::seconds request_timeout{90};
    long max_redirects = 10;
    // Extra trusted certificates; empty uses the system's store.
    std::string ca_file;
};

// The one HTTP client of the process. Its connection pool, DNS cache and TLS
// sessions are shared by every thread that sends through it.
class HttpClient {
public:
    static Result<std::shared_ptr<HttpClient>> create(HttpClientSettings settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientSettings& settings() const;

private:
    struct Impl;
    explicit HttpClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace orvalis::http
