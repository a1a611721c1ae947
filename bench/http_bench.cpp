// 100 sequential http_fetch calls to a local HTTPS server, beside 100 requests over one
// kept-alive connection with plain libcurl, in the same run. The shared client should
// cost little more than the bare connection: it reuses connections and TLS sessions.
//
// Prints the median of several rounds for each side and their ratio (target <= 1.2).

#include <curl/curl.h>
#include <sched.h>

#include <algorithm>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

#include "http/fetch.h"
#include "http_test_server.h"

using namespace orvalis;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int requests_per_round = 100;
constexpr int rounds = 21;

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

double plain_curl_round(const std::string& url, CURL* handle) {
    const auto start = Clock::now();
    for (int i = 0; i < requests_per_round; ++i) {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        if (curl_easy_perform(handle) != CURLE_OK) std::fprintf(stderr, "plain libcurl request failed\n");
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double http_fetch_round(const std::string& url, http::HttpClient& client) {
    const auto start = Clock::now();
    for (int i = 0; i < requests_per_round; ++i) {
        std::promise<Result<http::FetchResponse>> answered;
        http::http_fetch(client, http::HttpRequest{url, std::nullopt, std::nullopt, std::nullopt},
                         [&answered](Result<http::FetchResponse> response) { answered.set_value(std::move(response)); });
        auto response = answered.get_future().get();
        if (!response) std::fprintf(stderr, "http_fetch failed: %s\n", response.error().c_str());
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    // Client and server threads on one CPU: otherwise cross-CPU wake-ups of the server's
    // threads, which differ from one connection to the next, swamp what is measured.
    cpu_set_t one_cpu;
    CPU_ZERO(&one_cpu);
    CPU_SET(0, &one_cpu);
    (void)sched_setaffinity(0, sizeof one_cpu, &one_cpu);

    const std::string body(2048, 'x');
    testing::TestServer server(
        [&](const testing::ReceivedRequest&) { return testing::respond(200, body, {{"Content-Type", "text/plain"}}); },
        true);
    const std::string url = server.origin() + "/feed.ics";

    // The client's event loop, as the host's workers run it.
    asio::thread_pool loop(4);
    auto client = http::HttpClient::create({"orvalis-bench", std::chrono::seconds(20), std::chrono::seconds(90), 10,
                                            testing::test_ca_file()},
                                           loop.get_executor());
    if (!client) {
        std::fprintf(stderr, "%s\n", client.error().c_str());
        return 1;
    }

    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_CAINFO, testing::test_ca_file().c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

    // Warm both sides up: the first connection and handshake are not what is measured.
    (void)plain_curl_round(url, handle);
    (void)http_fetch_round(url, **client);

    std::vector<double> plain;
    std::vector<double> shared;
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(plain_curl_round(url, handle));
        shared.push_back(http_fetch_round(url, **client));
    }
    curl_easy_cleanup(handle);

    const double plain_ms = median(plain);
    const double shared_ms = median(shared);
    const double ratio = shared_ms / plain_ms;
    std::printf("http_fetch x%d over HTTPS: %.2f ms (median of %d)\n", requests_per_round, shared_ms, rounds);
    std::printf("plain libcurl keep-alive x%d: %.2f ms (median of %d)\n", requests_per_round, plain_ms, rounds);
    std::printf("ratio http_fetch / plain: %.3f (target <= 1.2) %s\n", ratio, ratio <= 1.2 ? "ok" : "OVER TARGET");
    std::printf("connections opened by the server: %d\n", server.connections());
    return 0;
}
