#include "oauth/api_proxy.h"

#include <algorithm>

#include "oauth/token.h"

namespace orvalis::oauth {

namespace {

constexpr std::uint16_t unauthorized = 401;

bool names_content_type(const std::optional<http::HeaderMap>& headers) {
    if (!headers) return false;
    return std::any_of(headers->entries.begin(), headers->entries.end(), [](const http::Header& header) {
        if (header.name.size() != 12) return false;
        return std::equal(header.name.begin(), header.name.end(), "content-type",
                          [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
    });
}

}  // namespace

Result<http::FetchResponse> api_fetch(AppState& state, const Services& services, const ApiRequest& request) {
    // Every check runs before the vault is touched; neither text repeats the address.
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
    const auto method = http::request_method(request.method);
    if (!method) return fail("Método HTTP inválido");

    auto token = valid_access_token(state, services, request.account_id, false);
    if (!token) return token.failure();

    std::optional<std::string> body;
    std::vector<http::Header> page_headers = request.headers ? request.headers->entries : std::vector<http::Header>{};
    if (request.body) {
        // Written again from the decoded value: object keys in ascending byte order.
        body = request.body->dump(-1, ' ', false, Json::error_handler_t::replace);
        if (!names_content_type(request.headers)) page_headers.push_back({"Content-Type", "application/json"});
    }

    const auto send = [&](const std::string& bearer, bool first) {
        http::Request outgoing{*method, *url, {{"Authorization", "Bearer " + bearer}}, body, std::nullopt};
        // A page header of the same name goes beside the bearer header, not in its place.
        outgoing.headers.insert(outgoing.headers.end(), page_headers.begin(), page_headers.end());
        // The first 401 is thrown away unread.
        if (first) outgoing.abandon_status = unauthorized;
        return state.http_client->send(outgoing);
    };
    auto answer = send(*token, true);
    if (!answer) return answer.failure();
    if (answer->status == unauthorized) {
        token = valid_access_token(state, services, request.account_id, true);
        if (!token) return token.failure();
        answer = send(*token, false);
        if (!answer) return answer.failure();
    }
    return http::read_response(*answer);
}

}  // namespace orvalis::oauth

namespace orvalis {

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
