#include "http/http_client.h"

#include <curl/curl.h>

#include <poll.h>

#include <array>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "http/error_text.h"
#include "http/http_text.h"

namespace orvalis::http {

namespace {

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

struct HeaderList {
    curl_slist* list = nullptr;
    HeaderList() = default;
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    ~HeaderList() { curl_slist_free_all(list); }
    bool add(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

// One request from its start to its answer; owns everything libcurl reads meanwhile.
struct Transfer {
    Request request;
    HeaderList lines;
    AnswerDone done;
    CURL* handle = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};
    Answer answer;
    bool final_headers_done = false;

    Transfer(Request sent, AnswerDone callback) : request(std::move(sent)), done(std::move(callback)) {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (handle) curl_easy_cleanup(handle);
    }
};

size_t read_header_line(char* data, size_t size, size_t count, void* user) {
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
        if (transfer.request.abandon_status && *transfer.request.abandon_status == answer.status) {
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

size_t on_header(char* data, size_t size, size_t count, void* user) {
    try {
        return read_header_line(data, size, count, user);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    try {
        transfer.answer.body.append(data, size * count);
    } catch (const std::bad_alloc&) {
        return 0;  // nothing may be thrown through libcurl: the transfer fails instead
    }
    return size * count;
}

// What the finished transfer answers: the answer, a body cut short, or the failure.
Result<Answer> outcome(Transfer& transfer, CURLcode code) {
    if (code == CURLE_OK || transfer.answer.abandoned) return std::move(transfer.answer);
    const HttpError error{curl_easy_strerror(code), {transfer.error_buffer}};
    if (transfer.final_headers_done) {
        // The answer arrived; its body did not.
        transfer.answer.body_error = error_chain_text(error);
        return std::move(transfer.answer);
    }
    return fail(error_chain_text(error));
}

}  // namespace

const std::string* Answer::header(std::string_view name) const {
    for (const Header& header : headers) {
        if (equals_ignoring_case(header.name, name)) return &header.value;
    }
    return nullptr;
}


namespace {

using Strand = asio::strand<asio::any_io_executor>;

// One socket libcurl asked to be watched. The descriptor stays libcurl's: it is
// released, never closed, here.
struct Watch {
    Watch(const Strand& strand, curl_socket_t fd) : socket(fd), descriptor(strand) {}
    const curl_socket_t socket;
    asio::posix::stream_descriptor descriptor;
    int wanted = 0;  // CURL_POLL_IN and CURL_POLL_OUT bits
    bool reading = false;
    bool writing = false;
    bool removed = false;
};

}  // namespace

// Everything here runs on the strand, so libcurl's multi handle is only ever used from
// one thread at a time. Handlers hold the Impl, so it lives while anything waits.
struct HttpClient::Impl : std::enable_shared_from_this<Impl> {
    HttpClientSettings settings;
    asio::any_io_executor io;
    Strand strand;
    asio::steady_timer timer;
    CURLSH* share = nullptr;
    CURLM* multi = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::map<curl_socket_t, std::shared_ptr<Watch>> watches;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    bool closing = false;
    // libcurl asked to be called again at once; see on_timer.
    bool act_now = false;

    Impl(HttpClientSettings chosen, asio::any_io_executor executor)
        : settings(std::move(chosen)), io(std::move(executor)), strand(asio::make_strand(io)), timer(strand) {}

    ~Impl() {
        // Only when the event loop dropped every handler: nothing else can be running.
        closing = true;
        for (auto& [socket, watch] : watches) forget(*watch);
        watches.clear();
        for (auto& [handle, transfer] : transfers) curl_multi_remove_handle(multi, handle);
        transfers.clear();
        if (multi) curl_multi_cleanup(multi);
        if (share) curl_share_cleanup(share);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); }

    static int on_socket(CURL*, curl_socket_t socket, int what, void* user, void*) {
        auto& impl = *static_cast<Impl*>(user);
        if (impl.closing) return 0;
        auto found = impl.watches.find(socket);
        if (what == CURL_POLL_REMOVE) {
            if (found != impl.watches.end()) {
                forget(*found->second);
                impl.watches.erase(found);
            }
            return 0;
        }
        if (found == impl.watches.end()) {
            auto watch = std::make_shared<Watch>(impl.strand, socket);
            asio::error_code error;
            watch->descriptor.assign(socket, error);
            if (error) {
                // Unwatchable: let libcurl fail the transfer on it.
                asio::post(impl.strand, [self = impl.shared_from_this(), socket] { self->act(socket, CURL_CSELECT_ERR); });
                return 0;
            }
            found = impl.watches.emplace(socket, std::move(watch)).first;
        }
        found->second->wanted = what & (CURL_POLL_IN | CURL_POLL_OUT);
        impl.arm(found->second);
        return 0;
    }

    static int on_timer(CURLM*, long timeout_ms, void* user) {
        auto& impl = *static_cast<Impl*>(user);
        if (impl.closing) return 0;
        if (timeout_ms < 0) {
            impl.timer.cancel();
            return 0;
        }
        // Never calls libcurl from here. "Now", which libcurl asks for at each step of a
        // transfer, is answered as soon as the call that asked returns (we are on the
        // strand: libcurl is only called from there), without a trip through the loop.
        if (timeout_ms == 0) {
            impl.timer.cancel();
            impl.act_now = true;
            return 0;
        }
        impl.timer.expires_after(std::chrono::milliseconds(timeout_ms));
        impl.timer.async_wait([self = impl.shared_from_this()](const asio::error_code& error) {
            if (!error) self->act(CURL_SOCKET_TIMEOUT, 0);
        });
        return 0;
    }

    static void forget(Watch& watch) {
        watch.removed = true;
        asio::error_code ignored;
        watch.descriptor.cancel(ignored);
        (void)watch.descriptor.release();
    }

    // Asio's reactor reports readiness as edges: one that came while no wait was queued
    // is gone. libcurl expects the level, so it is also looked at right after queuing.
    void arm(const std::shared_ptr<Watch>& watch) {
        if ((watch->wanted & CURL_POLL_IN) && !watch->reading) {
            watch->reading = true;
            wait(watch, asio::posix::descriptor_base::wait_read);
        }
        if ((watch->wanted & CURL_POLL_OUT) && !watch->writing) {
            watch->writing = true;
            wait(watch, asio::posix::descriptor_base::wait_write);
        }
        pollfd level{watch->socket, 0, 0};
        if (watch->wanted & CURL_POLL_IN) level.events |= POLLIN;
        if (watch->wanted & CURL_POLL_OUT) level.events |= POLLOUT;
        if (level.events == 0 || ::poll(&level, 1, 0) <= 0) return;
        int bits = 0;
        if (level.revents & (POLLIN | POLLHUP)) bits |= CURL_CSELECT_IN;
        if (level.revents & POLLOUT) bits |= CURL_CSELECT_OUT;
        if (level.revents & (POLLERR | POLLNVAL)) bits |= CURL_CSELECT_ERR;
        asio::post(strand, [self = shared_from_this(), watch, bits] {
            if (!watch->removed) self->act(watch->socket, bits, watch);
        });
    }

    void wait(const std::shared_ptr<Watch>& watch, asio::posix::descriptor_base::wait_type type) {
        const bool read = type == asio::posix::descriptor_base::wait_read;
        watch->descriptor.async_wait(type, [self = shared_from_this(), watch, read](const asio::error_code& error) {
            (read ? watch->reading : watch->writing) = false;
            if (watch->removed || error == asio::error::operation_aborted) return;
            const int wanted = read ? CURL_POLL_IN : CURL_POLL_OUT;
            // A wait queued before libcurl changed its mind.
            if (!error && !(watch->wanted & wanted)) return;
            const int bits = error ? CURL_CSELECT_ERR : (read ? CURL_CSELECT_IN : CURL_CSELECT_OUT);
            self->act(watch->socket, bits, watch);
        });
    }

    void act(curl_socket_t socket, int bits, const std::shared_ptr<Watch>& watch = nullptr) {
        int running = 0;
        curl_multi_socket_action(multi, socket, bits, &running);
        act_on_timeouts();
        finish_done();
        if (watch && !watch->removed) arm(watch);
    }

    // Runs the time-outs libcurl asked for "now" during the last call. A few rounds
    // here; should it keep asking, the rest goes through the loop so others get a turn.
    void act_on_timeouts() {
        int running = 0;
        for (int round = 0; act_now && round < 8; ++round) {
            act_now = false;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        if (act_now) {
            act_now = false;
            asio::post(strand, [self = shared_from_this()] { self->act(CURL_SOCKET_TIMEOUT, 0); });
        }
    }

    void finish_done() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* handle = message->easy_handle;
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, handle);
            auto found = transfers.find(handle);
            if (found == transfers.end()) continue;
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            transfers.erase(found);
            // The connection stays in the multi handle's cache when the easy handle goes.
            answer(std::move(transfer->done), outcome(*transfer, code));
        }
    }

    void answer(AnswerDone done, Result<Answer> result) {
        asio::post(io, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    }

    void start(std::unique_ptr<Transfer> transfer) {
        CURL* handle = transfer->handle;
        const CURLMcode code = curl_multi_add_handle(multi, handle);
        if (code != CURLM_OK) {
            answer(std::move(transfer->done), fail(curl_multi_strerror(code)));
            return;
        }
        // libcurl asks for its first time-out from within the add.
        transfers.emplace(handle, std::move(transfer));
        act_on_timeouts();
        finish_done();
    }
};

namespace {

Status global_init() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) return fail(curl_easy_strerror(code));
    return {};
}

}  // namespace

Result<std::shared_ptr<HttpClient>> HttpClient::create(HttpClientSettings settings, asio::any_io_executor io) {
    if (Status init = global_init(); !init) return fail(init.error());
    auto impl = std::make_shared<Impl>(std::move(settings), std::move(io));
    impl->share = curl_share_init();
    if (!impl->share) return fail("curl_share_init failed");
    auto set = [&](CURLSHoption option, auto value) { return curl_share_setopt(impl->share, option, value); };
    CURLSHcode code = set(CURLSHOPT_LOCKFUNC, &Impl::lock);
    if (code == CURLSHE_OK) code = set(CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
    if (code == CURLSHE_OK) code = set(CURLSHOPT_USERDATA, impl.get());
    // Easy handles are set up on the callers' threads, where they take the share's locks.
    for (curl_lock_data data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
        if (code == CURLSHE_OK) code = set(CURLSHOPT_SHARE, data);
    }
    if (code != CURLSHE_OK) return fail(curl_share_strerror(code));

    impl->multi = curl_multi_init();
    if (!impl->multi) return fail("curl_multi_init failed");
    auto set_multi = [&](CURLMoption option, auto value) { return curl_multi_setopt(impl->multi, option, value); };
    CURLMcode multi_code = set_multi(CURLMOPT_SOCKETFUNCTION, &Impl::on_socket);
    if (multi_code == CURLM_OK) multi_code = set_multi(CURLMOPT_SOCKETDATA, impl.get());
    if (multi_code == CURLM_OK) multi_code = set_multi(CURLMOPT_TIMERFUNCTION, &Impl::on_timer);
    if (multi_code == CURLM_OK) multi_code = set_multi(CURLMOPT_TIMERDATA, impl.get());
    if (multi_code != CURLM_OK) return fail(curl_multi_strerror(multi_code));
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(impl)));
}

HttpClient::HttpClient(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
HttpClient::~HttpClient() = default;

const HttpClientSettings& HttpClient::settings() const { return m_impl->settings; }

const asio::any_io_executor& HttpClient::executor() const { return m_impl->io; }

void HttpClient::send(Request request, AnswerDone done) {
    const auto refuse = [&](std::string text) { m_impl->answer(std::move(done), fail(std::move(text))); };
    const auto refuse_unsent = [&](std::string cause) {
        refuse(error_chain_text({"pedido HTTP não enviado", {std::move(cause)}}));
    };
    if (!is_method_token(request.method)) return refuse_unsent("método HTTP inválido");

    auto transfer = std::make_unique<Transfer>(std::move(request), AnswerDone());
    const Request& sent = transfer->request;
    HeaderList& lines = transfer->lines;
    for (const Header& header : sent.headers) {
        // Neither text is repeated: a value may hold a credential, a bad name anything.
        if (!is_method_token(header.name)) return refuse_unsent("nome de cabeçalho HTTP inválido");
        if (!is_header_value(header.value)) return refuse_unsent("valor inválido no cabeçalho " + header.name);
        // libcurl drops "Name:" with nothing behind it; "Name;" sends it empty.
        const bool blank = trim_header_space(header.value).empty();
        if (!lines.add(blank ? header.name + ";" : header.name + ": " + header.value)) return refuse("out of memory");
    }
    if (sent.body) {
        // Keep libcurl from adding a form content type or waiting for "100 Continue".
        if (!has_header(sent.headers, "Content-Type") && !lines.add("Content-Type:")) return refuse("out of memory");
        if (!has_header(sent.headers, "Expect") && !lines.add("Expect:")) return refuse("out of memory");
    }

    CURL* handle = curl_easy_init();
    if (!handle) return refuse("out of memory");
    transfer->handle = handle;
    const HttpClientSettings& settings = m_impl->settings;

    curl_easy_setopt(handle, CURLOPT_SHARE, m_impl->share);
    curl_easy_setopt(handle, CURLOPT_CURLU, static_cast<CURLU*>(sent.url.handle()));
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
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer->error_buffer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, lines.list);

    const std::string& method = sent.method;
    if (method == "GET" && !sent.body) {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD" && !sent.body) {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        if (sent.body) {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.body->size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, sent.body->data());
        }
        // libcurl's own POST turns into GET on a 303 as browsers do; any other method,
        // or POST without a body, is sent by name exactly as written.
        if (method != "POST" || !sent.body) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    transfer->done = std::move(done);
    asio::post(m_impl->strand, [impl = m_impl, transfer = std::move(transfer)]() mutable {
        impl->start(std::move(transfer));
    });
}

}  // namespace orvalis::http
