#pragma once

#include <asio/thread_pool.hpp>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

#include "http/http_client.h"

namespace orvalis::testing {

// An HTTP client on an event loop of its own, which stops when the client's last copy
// goes; a request still waiting then is dropped unanswered. Never let a request's own
// callback hold the last copy: the loop cannot stop from one of its threads.
inline std::shared_ptr<http::HttpClient> make_test_client(http::HttpClientSettings settings, std::size_t threads = 2) {
    struct Owner {
        explicit Owner(std::size_t count) : loop(count) {}
        asio::thread_pool loop;  // goes after the client
        std::shared_ptr<http::HttpClient> client;
    };
    auto owner = std::make_shared<Owner>(threads);
    auto made = http::HttpClient::create(std::move(settings), owner->loop.get_executor());
    if (!made) throw std::runtime_error(made.error());
    owner->client = std::move(*made);
    http::HttpClient* client = owner->client.get();
    return std::shared_ptr<http::HttpClient>(std::move(owner), client);
}

}  // namespace orvalis::testing
