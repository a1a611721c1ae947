#include "http/http_client.h"

#include <curl/curl.h>

#include <array>
#include <mutex>

namespace orvalis::http {

struct HttpClient::Impl {
    HttpClientSettings settings;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    ~Impl() {
        if (share) curl_share_cleanup(share);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); }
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
    for (curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
        if (code == CURLSHE_OK) code = set(CURLSHOPT_SHARE, data);
    }
    if (code != CURLSHE_OK) return fail(curl_share_strerror(code));
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(impl)));
}

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
HttpClient::~HttpClient() = default;

const HttpClientSettings& HttpClient::settings() const { return m_impl->settings; }

}  // namespace orvalis::http
