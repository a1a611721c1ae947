#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "http/http_client.h"
#include "app/args.h"

namespace orvalis::http {

// Request headers as the page gives them: an object of texts, in its iteration order.
struct HeaderMap {
    std::vector<Header> entries;
};

// The argument `req` of http_fetch.
struct HttpRequest {
    std::string url;
    std::optional<std::string> method;
    std::optional<HeaderMap> headers;
    std::optional<std::string> body;
};

// What every request path answers the page.
struct FetchResponse {
    std::uint16_t status = 0;
    std::string body;
    std::optional<std::string> content_type;
};

Json to_json(const FetchResponse& response);

// The method to send: `method`, or GET when absent; none when it is no HTTP token.
std::optional<std::string> request_method(const std::optional<std::string>& method);

// Turns a received answer into what the page gets; fails with the text of a body that
// could not be read whole.
Result<FetchResponse> read_response(const Answer& answer);

using FetchDone = std::function<void(Result<FetchResponse>)>;

// Checks the address and method, then sends. A refusal calls `done` at once; the answer
// comes later through the client's executor.
void http_fetch(HttpClient& client, const HttpRequest& request, FetchDone done);

}  // namespace orvalis::http

namespace orvalis {

template <>
struct JsonReader<http::HeaderMap> {
    static Result<http::HeaderMap> read(const Json& value);
};

template <>
struct JsonReader<http::HttpRequest> {
    static Result<http::HttpRequest> read(const Json& value);
};

}  // namespace orvalis
