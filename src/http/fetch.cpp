/*
 * Validates a page's fetch request and hands it to the HTTP client, then turns the answer into a
 * status, body text and optional content type. http_fetch trims the address, rewrites webcal links
 * to https, and refuses non-http schemes or bad methods by calling done at once. The answer is
 * read under guarded, so an exception becomes a failure. The JsonReader specialisations build the
 * request and its headers from the page's JSON.
 */
#include "http/fetch.h"

#include "core/guarded.h"
#include "http/http_text.h"

namespace orvalis::http {

namespace {

bool is_printable_header_text(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab is the only control byte allowed; a Content-Type holding any other control byte or a
        // non-ASCII byte is dropped rather than passed on.
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
    }
    return true;
}

// webcal:// and webcals:// are subscription links to an https feed; the rest of the
// link keeps its case.
std::string rewrite_subscription_link(std::string_view trimmed) {
    std::string lower(trimmed.substr(0, 10));
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.rfind("webcals://", 0) == 0) return "https://" + std::string(trimmed.substr(10));
    if (lower.rfind("webcal://", 0) == 0) return "https://" + std::string(trimmed.substr(9));
    return std::string(trimmed);
}

}  // namespace

Json to_json(const FetchResponse& response) {
    Json object = Json::object();
    object["status"] = response.status;
    object["body"] = response.body;
    // A missing content type goes out as JSON null, so the key is always present.
    object["contentType"] = response.content_type ? Json(*response.content_type) : Json(nullptr);
    return object;
}

std::optional<std::string> request_method(const std::optional<std::string>& method) {
    std::string chosen = method.value_or("GET");
    if (!is_method_token(chosen)) return std::nullopt;
    return chosen;
}

Result<FetchResponse> read_response(const Answer& answer) {
    FetchResponse response;
    response.status = answer.status;
    if (const std::string* type = answer.header("Content-Type"); type && is_printable_header_text(*type)) {
        response.content_type = *type;
    }
    // The status and content type set above are discarded here: a body error answers only the
    // failure text.
    if (answer.body_error) return fail(*answer.body_error);
    response.body = decode_body_text(answer.body);
    return response;
}

void http_fetch(HttpClient& client, const HttpRequest& request, FetchDone done) {
    const std::string address = rewrite_subscription_link(trim_unicode_space(request.url));
    const auto invalid = [&] { done(fail("Endereço inválido: " + request.url)); };

    // A scheme other than http(s) is refused by name without a full parse, the way a
    // WHATWG parser that accepted the address would report it.
    const auto scheme = url_scheme(address);
    if (!scheme) return invalid();
    if (*scheme != "http" && *scheme != "https") return done(fail("Protocolo não suportado: " + *scheme));
    auto url = Url::parse(address);
    if (!url) return invalid();

    const auto method = request_method(request.method);
    if (!method) return done(fail("Método HTTP inválido"));

    // The body is copied because request is const; the headers keep the page's order.
    Request outgoing{*method, std::move(*url), {}, request.body, std::nullopt};
    if (request.headers) outgoing.headers = request.headers->entries;
    client.send(std::move(outgoing), [done = std::move(done)](Result<Answer> answer) {
        if (!answer) return done(answer.failure());
        // guarded keeps an exception from read_response from escaping the client's callback.
        done(guarded([&] { return read_response(*answer); }));
    });
}

}  // namespace orvalis::http

namespace orvalis {

Result<http::HeaderMap> JsonReader<http::HeaderMap>::read(const Json& value) {
    // Keys arrive in insertion order because Json is ordered; the first non-string value stops the
    // read with a type failure.
    if (!value.is_object()) return invalid_type(value, "a map");
    http::HeaderMap headers;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_string()) return invalid_type(it.value(), "a string");
        headers.entries.push_back({it.key(), it.value().get<std::string>()});
    }
    return headers;
}

Result<http::HttpRequest> JsonReader<http::HttpRequest>::read(const Json& value) {
    RecordReader record(value, "HttpRequest", {"url", "method", "headers", "body"});
    http::HttpRequest request;
    request.url = record.required<std::string>("url");
    request.method = record.optional<std::string>("method");
    request.headers = record.optional<http::HeaderMap>("headers");
    request.body = record.optional<std::string>("body");
    if (record.failed()) return record.failure();
    return request;
}

}  // namespace orvalis
