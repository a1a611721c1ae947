/*
 * Parses absolute http and https addresses with libcurl's URL API and keeps the parsed handle
 * inside Url. parse first checks the scheme with url_scheme and rewrites spaces as %20. It then
 * lets libcurl parse and percent-encode the text, reads back the scheme and host, lower-cases
 * them, and writes the host back into the handle. Copies duplicate the handle, and text() reads
 * the full address back from it.
 */
#include "http/url.h"

#include <curl/curl.h>

#include "http/http_text.h"

namespace orvalis::http {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string take_part(CURLU* handle, CURLUPart part) {
    char* text = nullptr;
    // A missing part or a failed read gives an empty string, which parse then refuses as a missing
    // host.
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string copy(text);
    // libcurl allocated the text, so it is copied and then freed with curl_free.
    curl_free(text);
    return copy;
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view text) {
    if (text.empty() || !is_ascii_alpha(text[0])) return std::nullopt;
    std::string scheme;
    for (const char c : text) {
        if (c == ':') return scheme;
        const bool allowed = is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!allowed) return std::nullopt;
        scheme.push_back(ascii_lower(c));
    }
    return std::nullopt;
}

void Url::HandleFree::operator()(void* handle) const { curl_url_cleanup(static_cast<CURLU*>(handle)); }

Result<Url> Url::parse(std::string_view text) {
    const auto scheme = url_scheme(text);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return fail("URL scheme is not http or https");

    // WHATWG writes a space in the path, query or fragment as %20; libcurl would make
    // it "+" in the query. A space in the host stays an error either way.
    std::string input;
    input.reserve(text.size());
    for (const char c : text) {
        if (c == ' ') {
            input += "%20";
        } else {
            input.push_back(c);
        }
    }

    Url url;
    url.m_handle.reset(curl_url());
    if (!url.m_handle) return fail("out of memory");
    auto* handle = static_cast<CURLU*>(url.m_handle.get());
    // CURLU_URLENCODE makes libcurl percent-encode the bytes that need it instead of rejecting
    // them.
    if (CURLUcode code = curl_url_set(handle, CURLUPART_URL, input.c_str(), CURLU_URLENCODE); code != CURLUE_OK) {
        return fail(curl_url_strerror(code));
    }
    url.m_scheme = take_part(handle, CURLUPART_SCHEME);
    for (char& c : url.m_scheme) c = ascii_lower(c);
    std::string host = take_part(handle, CURLUPART_HOST);
    for (char& c : host) c = ascii_lower(c);
    if (host.empty()) return fail("URL has no host");
    // The checked host and the one connected to must be the same text.
    if (CURLUcode code = curl_url_set(handle, CURLUPART_HOST, host.c_str(), 0); code != CURLUE_OK) {
        return fail(curl_url_strerror(code));
    }
    url.m_host = std::move(host);
    return url;
}

Url::Url(const Url& other)
    : m_handle(other.m_handle ? curl_url_dup(static_cast<CURLU*>(other.m_handle.get())) : nullptr),
      m_scheme(other.m_scheme),
      m_host(other.m_host) {
    // A copy constructor cannot return a Result, so a failed curl_url_dup is reported as
    // bad_alloc.
    if (other.m_handle && !m_handle) throw std::bad_alloc();
}

Url& Url::operator=(const Url& other) {
    // Copying into a temporary first leaves *this unchanged if the copy throws.
    if (this != &other) *this = Url(other);
    return *this;
}

Url::Url(Url&&) noexcept = default;
Url& Url::operator=(Url&&) noexcept = default;
Url::~Url() = default;

std::string Url::text() const { return take_part(static_cast<CURLU*>(m_handle.get()), CURLUPART_URL); }

}  // namespace orvalis::http
