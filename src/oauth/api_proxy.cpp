/*
 * Forwards a page's API call with the account's bearer token. The request is checked and frozen
 * into one immutable Exchange, which every later callback shares. A token is then fetched and the
 * request sent. A first 401 forces one token refresh and a second send, and the answer to that
 * send goes to done whatever its status. A JSON reader turns the page's argument into an
 * ApiRequest.
 */
#include "oauth/api_proxy.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/guarded.h"
#include "oauth/token.h"

namespace orvalis::oauth {

namespace {

constexpr std::uint16_t unauthorized = 401;

// Compares each header name with content-type, folding only A to Z in the page's name; 12 is that
// name's length, and an absent map never matches.
bool names_content_type(const std::optional<http::HeaderMap>& headers) {
    if (!headers) return false;
    return std::any_of(headers->entries.begin(), headers->entries.end(), [](const http::Header& header) {
        if (header.name.size() != 12) return false;
        return std::equal(header.name.begin(), header.name.end(), "content-type",
                          [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
    });
}

// One API call, shared by its steps: what was checked is what is sent, twice at most.
struct Exchange {
    std::string account_id;
    std::string method;
    http::Url url;
    std::vector<http::Header> page_headers;
    std::optional<std::string> body;

    // Builds a fresh request from the same fields on each call, so the two tries differ only in
    // the token and the abandoned status.
    void send(http::HttpClient& client, const std::string& bearer, bool first, http::AnswerDone done) const {
        http::Request outgoing{method, url, {{"Authorization", "Bearer " + bearer}}, body, std::nullopt};
        // A page header of the same name goes beside the bearer header, not in its place.
        outgoing.headers.insert(outgoing.headers.end(), page_headers.begin(), page_headers.end());
        // The first 401 is thrown away unread.
        if (first) outgoing.abandon_status = unauthorized;
        client.send(std::move(outgoing), std::move(done));
    }
};

// Every check runs before the vault is touched; neither text repeats the address.
Result<std::shared_ptr<const Exchange>> check(const Services& services, const ApiRequest& request) {
    // The scheme is read from the raw text first, so a non-https address is refused before it is
    // parsed.
    const auto scheme = http::url_scheme(request.url);
    if (!scheme) return fail("URL de API inválido");
    if (*scheme != "https") return fail("Domínio de API não permitido");
    auto url = http::Url::parse(request.url);
    if (!url) return fail("URL de API inválido");
    // The parsed handle's own host, lower-cased, is both what is checked and what is used.
    const bool allowed = url->scheme() == "https" &&
                         std::find(services.api_hosts.begin(), services.api_hosts.end(), url->host()) !=
                             services.api_hosts.end();
    if (!allowed) return fail("Domínio de API não permitido");
    auto method = http::request_method(request.method);
    if (!method) return fail("Método HTTP inválido");

    std::optional<std::string> body;
    std::vector<http::Header> page_headers = request.headers ? request.headers->entries : std::vector<http::Header>{};
    if (request.body) {
        // Written again from the decoded value: object keys in ascending byte order.
        body = sorted_json_text(*request.body);
        // Content-Type application/json is added only when the page set none, in any letter case;
        // without a body nothing is added.
        if (!names_content_type(request.headers)) page_headers.push_back({"Content-Type", "application/json"});
    }
    // Held as a pointer to const, so every callback reads the same checked request without copying
    // it.
    return std::make_shared<const Exchange>(
        Exchange{request.account_id, std::move(*method), std::move(*url), std::move(page_headers), std::move(body)});
}

// A transport failure passes through unchanged; an answer of any status is read into a response.
Result<http::FetchResponse> read_answer(const Result<http::Answer>& answer) {
    if (!answer) return answer.failure();
    return http::read_response(*answer);
}

}  // namespace

void api_fetch(Executor& executor, AppState& state, const Services& services, const ApiRequest& request,
               FetchDone done) {
    // The check runs at once, so a refusal reaches done before api_fetch returns.
    auto checked = guarded([&] { return check(services, request); });
    if (!checked) return done(checked.failure());
    std::shared_ptr<const Exchange> exchange = std::move(*checked);

    // Retried once, after a forced refresh, when the first answer is 401.
    auto retry = [&state, exchange, done](Result<std::string> token) {
        if (!token) return done(token.failure());
        const Status sent = guarded([&]() -> Status {
            exchange->send(*state.http_client, *token, false,
                           [done](Result<http::Answer> answer) { done(guarded([&] { return read_answer(answer); })); });
            return {};
        });
        // A send that fails on the spot still reaches done, with the error text.
        if (!sent) done(fail(sent.error()));
    };
    // Captures executor, state and services by reference, which is why they must outlive the call.
    auto first = [&executor, &state, &services, exchange, done, retry](Result<std::string> token) {
        if (!token) return done(token.failure());
        const Status sent = guarded([&]() -> Status {
            exchange->send(*state.http_client, *token, true,
                           [&executor, &state, &services, exchange, done, retry](Result<http::Answer> answer) {
                               // Only an answer that arrived with status 401 forces a refresh; a
                               // transport failure goes to done below.
                               if (answer && answer->status == unauthorized) {
                                   return valid_access_token(executor, state, services, exchange->account_id, true,
                                                             retry);
                               }
                               done(guarded([&] { return read_answer(answer); }));
                           });
            return {};
        });
        if (!sent) done(fail(sent.error()));
    };
    // Starts with the non-forced token request; each later step runs in the callback of the step
    // before it.
    valid_access_token(executor, state, services, exchange->account_id, false, first);
}

}  // namespace orvalis::oauth

namespace orvalis {

// Reads each field through the record reader, whose failures are checked once, after all five
// reads; accountId and url are required and the rest are optional.
Result<oauth::ApiRequest> JsonReader<oauth::ApiRequest>::read(const Json& value) {
    RecordReader record(value, "ApiRequest", {"accountId", "url", "method", "headers", "body"});
    oauth::ApiRequest request;
    request.account_id = record.required<std::string>("accountId");
    request.url = record.required<std::string>("url");
    request.method = record.optional<std::string>("method");
    request.headers = record.optional<http::HeaderMap>("headers");
    request.body = record.optional<Json>("body");
    if (record.failed()) return record.failure();
    return request;
}

}  // namespace orvalis
