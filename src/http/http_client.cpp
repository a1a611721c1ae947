#include "http/http_client.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <vector>

#include "http/error_text.h"
#include "http/http_text.h"

namespace orvalis::http {

namespace {

// Idle easy handles kept for reuse; each keeps its own open connections.
constexpr std::size_t max_idle_handles = 8;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool has_header(const std::vector<Header>& headers, std::string_view name) {
    for (const Header& header : headers) {
        if (equals_ignoring_case(header.name, name)) return true;
    }
    return false;
}

std::string_view trim_header_space(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether libcurl goes on to the Location of an answer with this status.
bool is_followed_redirect(std::uint16_t status, const std::vector<Header>& headers) {
    const bool redirect = status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
                          status == 308;
    return redirect && has_header(headers, "Location");
}

struct Transfer {
    const Request* request = nullptr;
    Answer answer;
    bool final_headers_done = false;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    Answer& answer = transfer.answer;

    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer begins: an interim one, a redirect or the final one.
        answer.headers.clear();
        answer.body.clear();
        answer.status = 0;
        transfer.final_headers_done = false;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            std::uint16_t status = 0;
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
                status = static_cast<std::uint16_t>(status * 10 + (line[i] - '0'));
            }
            answer.status = status;
        }
        return length;
    }
    if (transfer.final_headers_done) return length;  // trailers

    const std::string_view content = trim_header_space(line);
    if (content.empty() && (line == "\r\n" || line == "\n")) {
        const bool interim = answer.status >= 100 && answer.status < 200;
        if (interim || is_followed_redirect(answer.status, answer.headers)) return length;
        transfer.final_headers_done = true;
        if (transfer.request->abandon_status && *transfer.request->abandon_status == answer.status) {
            answer.abandoned = true;
            return 0;  // stops the transfer here
        }
        return length;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !answer.headers.empty()) {
        // An obsolete folded continuation of the previous header.
        answer.headers.back().value += ' ';
        answer.headers.back().value += content;
        return length;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    answer.headers.push_back(
        {std::string(line.substr(0, colon)), std::string(trim_header_space(line.substr(colon + 1)))});
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.answer.body.append(data, size * count);
    return size * count;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    bool add(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

}  // namespace

const std::string* Answer::header(std::string_view name) const {
    for (const Header& header : headers) {
        if (equals_ignoring_case(header.name, name)) return &header.value;
    }
    return nullptr;
}

struct HttpClient::Impl {
    HttpClientSettings settings;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::mutex idle_mutex;
    std::vector<CURL*> idle;

    ~Impl() {
        for (CURL* handle : idle) curl_easy_cleanup(handle);
        if (share) curl_share_cleanup(share);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); }

    // The most recently used handle first, so a run of requests stays on one connection.
    CURL* take_handle() {
        {
            std::lock_guard guard(idle_mutex);
            if (!idle.empty()) {
                CURL* handle = idle.back();
                idle.pop_back();
                return handle;
            }
        }
        return curl_easy_init();
    }

    void give_back(CURL* handle) {
        // Clears the options; the handle's open connections and caches stay.
        curl_easy_reset(handle);
        std::lock_guard guard(idle_mutex);
        if (idle.size() < max_idle_handles) {
            idle.push_back(handle);
            return;
        }
        curl_easy_cleanup(handle);
    }
};

namespace {

Status global_init() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) return fail(curl_easy_strerror(code));
    return {};
}

}  // namespace

Result<std::shared_ptr<HttpClient>> HttpClient::create(HttpClientSettings settings) {
    if (Status init = global_init(); !init) return fail(init.error());
    auto impl = std::make_unique<Impl>();
    impl->settings = std::move(settings);
    impl->share = curl_share_init();
    if (!impl->share) return fail("curl_share_init failed");
    auto set = [&](CURLSHoption option, auto value) { return curl_share_setopt(impl->share, option, value); };
    CURLSHcode code = set(CURLSHOPT_LOCKFUNC, &Impl::lock);
    if (code == CURLSHE_OK) code = set(CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
    if (code == CURLSHE_OK) code = set(CURLSHOPT_USERDATA, impl.get());
    // Not the connection cache: libcurl does not support sharing it between threads
    // that transfer at the same time. Connections are kept by the pooled handles.
    for (curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
        if (code == CURLSHE_OK) code = set(CURLSHOPT_SHARE, data);
    }
    if (code != CURLSHE_OK) return fail(curl_share_strerror(code));
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(impl)));
}

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
HttpClient::~HttpClient() = default;

const HttpClientSettings& HttpClient::settings() const { return m_impl->settings; }

Result<Answer> HttpClient::send(const Request& request) {
    const auto refuse = [](std::string cause) {
        return fail(error_chain_text({"pedido HTTP não enviado", {std::move(cause)}}));
    };
    if (!is_method_token(request.method)) return refuse("método HTTP inválido");

    HeaderList lines;
    for (const Header& header : request.headers) {
        // Neither text is repeated: a value may hold a credential, a bad name anything.
        if (!is_method_token(header.name)) return refuse("nome de cabeçalho HTTP inválido");
        if (!is_header_value(header.value)) return refuse("valor inválido no cabeçalho " + header.name);
        // libcurl drops "Name:" with nothing behind it; "Name;" sends it empty.
        const bool blank = trim_header_space(header.value).empty();
        if (!lines.add(blank ? header.name + ";" : header.name + ": " + header.value)) return fail("out of memory");
    }
    if (request.body) {
        // Keep libcurl from adding a form content type or waiting for "100 Continue".
        if (!has_header(request.headers, "Content-Type") && !lines.add("Content-Type:")) return fail("out of memory");
        if (!has_header(request.headers, "Expect") && !lines.add("Expect:")) return fail("out of memory");
    }

    CURL* handle = m_impl->take_handle();
    if (!handle) return fail("out of memory");

    Transfer transfer;
    transfer.request = &request;
    char error_buffer[CURL_ERROR_SIZE] = {};
    const HttpClientSettings& settings = m_impl->settings;

    curl_easy_setopt(handle, CURLOPT_SHARE, m_impl->share);
    curl_easy_setopt(handle, CURLOPT_CURLU, static_cast<CURLU*>(request.url.handle()));
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.max_redirects);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.request_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.user_agent.c_str());
    if (!settings.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, settings.ca_file.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, lines.list);

    const std::string& method = request.method;
    if (method == "GET" && !request.body) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD" && !request.body) {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        if (request.body) {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body->data());
        }
        // libcurl's own POST turns into GET on a 303 as browsers do; any other method,
        // or POST without a body, is sent by name exactly as written.
        if (method != "POST" || !request.body) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    const CURLcode code = curl_easy_perform(handle);
    m_impl->give_back(handle);

    if (code == CURLE_OK || transfer.answer.abandoned) return std::move(transfer.answer);
    const HttpError error{curl_easy_strerror(code), {error_buffer}};
    if (transfer.final_headers_done) {
        // The answer arrived; its body did not.
        transfer.answer.body_error = error_chain_text(error);
        return std::move(transfer.answer);
    }
    return fail(error_chain_text(error));
}

}  // namespace orvalis::http
