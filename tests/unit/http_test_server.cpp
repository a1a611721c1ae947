#include "http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orvalis::testing {

namespace {

// ASCII case-insensitive comparison used for header names; strings of different lengths never
// match.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// BIO_get_mem_data points data at the buffer the BIO still owns and returns its length, so the
// copy must be taken before the BIO is freed.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

struct TestCertificate {
    std::string cert_pem;
    std::string ca_file;
    // Built once in make_certificate and never freed; every TlsStream creates its SSL from it.
    SSL_CTX* tls = nullptr;  // the servers' side; shared by their connections once made
};

// Generates a P-256 key and a self-signed v3 certificate valid from an hour ago for 30 days.
// CA:TRUE lets the same certificate act as its own trust anchor in the client's CA file. The
// subject alternative names cover localhost, api.localhost and 127.0.0.1.
TestCertificate make_certificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // X.509 versions are zero-based, so 2 means v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 4242);
    // Starting an hour in the past means a check made right now already sees the certificate as
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("orvalis test"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate, which lets the "hash" key identifier and the
    // self-signature be derived from it.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_key_identifier, "hash"},
        {NID_subject_alt_name, "DNS:localhost,DNS:api.localhost,IP:127.0.0.1"},
    };
    // Each extension is built from its configuration text and added at the end of the list, and
    // the local object is freed right after.
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers the extensions added above.
    X509_sign(cert, key, EVP_sha256());

    TestCertificate made;
    BIO* cert_bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(cert_bio, cert);
    made.cert_pem = bio_text(cert_bio);
    BIO_free(cert_bio);
    // The server context gets the certificate and key; cert and key are freed below whether or not
    // this succeeds.
    made.tls = SSL_CTX_new(TLS_server_method());
    const bool usable = made.tls && SSL_CTX_use_certificate(made.tls, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(made.tls, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    // The throw comes after the frees, so a refused context leaks neither key nor certificate.
    if (!usable) throw std::runtime_error("test certificate: the TLS context refused it");
    // A client that hangs up without a closing alert ends the connection like a plain one.
    SSL_CTX_set_options(made.tls, SSL_OP_IGNORE_UNEXPECTED_EOF);

    // The folder name includes the process id, so test processes running side by side write
    // separate CA files.
    const auto folder = std::filesystem::temp_directory_path() / ("orvalis-test-ca-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    made.ca_file = (folder / "ca.pem").string();
    // The temporary ofstream is closed at the end of this statement, so the file is complete
    // before the path is handed out.
    std::ofstream(made.ca_file) << made.cert_pem;
    return made;
}

const TestCertificate& certificate() {
    // A function-local static is built on the first call, even under concurrent callers. If
    // make_certificate throws, the next call tries again.
    static const TestCertificate made = make_certificate();
    return made;
}

// One accepted connection, plain or TLS.
class Stream {
public:
    // The virtual destructor lets serve's unique_ptr<Stream> run TlsStream's shutdown.
    virtual ~Stream() = default;
    // Returns the byte count; zero or less means the peer closed or an error occurred, and
    // read_request treats both as the end.
    virtual long read(char* buffer, std::size_t size) = 0;
    virtual bool write(std::string_view bytes) = 0;
};

class PlainStream final : public Stream {
public:
    explicit PlainStream(int fd) : m_fd(fd) {}
    // Blocks until data arrives. It returns 0 once the peer closes or once the server's destructor
    // shuts the socket down.
    long read(char* buffer, std::size_t size) override { return ::recv(m_fd, buffer, size, 0); }
    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a departed peer into an error return; the loop resends
            // whatever a partial send left over.
            const long sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

private:
    int m_fd;
};

// The TLS side runs on the connection's own thread, so nothing hands it between threads.
class TlsStream final : public Stream {
public:
    // Performs the whole TLS handshake here, blocking. Any failure leaves m_ready false, and serve
    // then drops the connection.
    explicit TlsStream(int fd) {
        // A write to a client that has gone fails with EPIPE on this thread instead of
        // a SIGPIPE ending the test process: OpenSSL's socket writes cannot say MSG_NOSIGNAL.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        m_ssl = SSL_new(certificate().tls);
        if (!m_ssl || SSL_set_fd(m_ssl, fd) != 1) return;
        // On this blocking socket, SSL_accept returns only once the handshake has finished or
        // failed.
        m_ready = SSL_accept(m_ssl) == 1;
    }
    ~TlsStream() override {
        if (!m_ssl) return;
        // A close_notify is sent only after a completed handshake; its result is ignored because
        // the client may already be gone.
        if (m_ready) (void)SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
    }
    bool ready() const { return m_ready; }
    long read(char* buffer, std::size_t size) override {
        // SSL_read takes an int length, so larger buffers are capped at INT_MAX.
        return SSL_read(m_ssl, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    }
    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            std::size_t written = 0;
            // SSL_write_ex reports how much it wrote, and the loop continues from there until
            // every byte is sent.
            if (SSL_write_ex(m_ssl, bytes.data(), bytes.size(), &written) != 1) return false;
            bytes.remove_prefix(written);
        }
        return true;
    }

private:
    SSL* m_ssl = nullptr;
    bool m_ready = false;
};

// Binding port 0 lets the kernel pick a free port, which getsockname reads back into port. The
// caller owns the returned descriptor; on failure the socket is closed and an exception is thrown.
int listen_on_loopback(int backlog, std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Reads one request; false at the end of the connection.
bool read_request(Stream& stream, std::string& pending, ReceivedRequest& request) {
    // pending carries bytes across calls, so a second request that arrived with the first one on a
    // keep-alive connection is parsed on the next call.
    char buffer[16384];
    std::size_t head_end;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
        const long got = stream.read(buffer, sizeof buffer);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    const std::string head = pending.substr(0, head_end);
    // Removes the head and its four-byte blank line; any body or later request stays in pending.
    pending.erase(0, head_end + 4);

    std::size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    // For "GET /x HTTP/1.1", first_space is 3 and second_space is 6, which gives method "GET" and
    // target "/x".
    const auto first_space = request_line.find(' ');
    const auto second_space = request_line.find(' ', first_space + 1);
    request.method = request_line.substr(0, first_space);
    request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
    // Each pass starts just after the previous CRLF, and the last header line runs to the end of
    // head. Lines without a colon are skipped, and only leading spaces are trimmed from values.
    while (line_end != std::string::npos) {
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    std::size_t length = 0;
    // Only Content-Length sets the body size; without it the body is empty.
    if (const std::string* declared = request.header("Content-Length")) length = std::stoul(*declared);
    while (pending.size() < length) {
        const long got = stream.read(buffer, sizeof buffer);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    // Bytes beyond the declared length stay in pending for the next request.
    request.body = pending.substr(0, length);
    pending.erase(0, length);
    return true;
}

}  // namespace

// Returns a pointer into headers, which stays valid only while the request is not modified.
const std::string* ReceivedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return &value;
    }
    return nullptr;
}

// Counts every header with the name in any case, so a repeated header shows up as 2 or more.
int ReceivedRequest::count(std::string_view name) const {
    int found = 0;
    for (const auto& entry : headers) found += same_name(entry.first, name) ? 1 : 0;
    return found;
}

// The reason phrase is always "Status", and Content-Length is counted from the body bytes. For
// example, respond(404, "no") produces "HTTP/1.1 404 Status\r\nContent-Length: 2\r\n\r\nno". A
// caller-supplied Content-Length would be sent twice.
Reply respond(int status, std::string_view body, std::vector<std::pair<std::string, std::string>> headers) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& [name, value] : headers) bytes += name + ": " + value + "\r\n";
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    bytes += body;
    return Reply{bytes};
}

const std::string& test_ca_file() { return certificate().ca_file; }

// Building the certificate here means a failure to make it is thrown from the constructor rather
// than on a connection thread.
TestServer::TestServer(Handler handler, bool tls) : m_handler(std::move(handler)), m_tls(tls) {
    if (m_tls) (void)certificate();
    m_listener = listen_on_loopback(64, m_port);
    // The acceptor thread starts last because it uses m_listener and m_stopping.
    m_acceptor = std::thread([this] { accept_loop(); });
}

// The order matters. The flag is set first; shutting down the listener wakes accept4; the acceptor
// is joined before m_threads is taken, so no thread can be added after the swap. Open sockets are
// then shut down so blocked reads return. Threads are joined outside the lock because serve locks
// m_mutex on its way out.
TestServer::~TestServer() {
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listener);
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(m_mutex);
        for (const int fd : m_open_fds) ::shutdown(fd, SHUT_RDWR);
        threads.swap(m_threads);
    }
    for (auto& thread : threads) thread.join();
}

std::string TestServer::origin(std::string_view host) const {
    return std::string(m_tls ? "https://" : "http://") + std::string(host) + ":" + std::to_string(m_port);
}

std::vector<ReceivedRequest> TestServer::requests() const {
    std::lock_guard guard(m_mutex);
    return m_requests;
}

ReceivedRequest TestServer::last_request() const {
    std::lock_guard guard(m_mutex);
    if (m_requests.empty()) throw std::runtime_error("no request has reached the test server");
    return m_requests.back();
}

// m_connections counts every accepted socket, including one closed because the server is stopping.
void TestServer::accept_loop() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping) return;
            continue;
        }
        ++m_connections;
        std::lock_guard guard(m_mutex);
        // Checked again under the lock, so a socket accepted as stopping began is closed here
        // instead of getting a thread.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_open_fds.push_back(fd);
        m_threads.emplace_back([this, fd] { serve(fd); });
    }
}

// The inner scope destroys the stream, and with it the TLS close_notify, before the descriptor is
// closed.
void TestServer::serve(int fd) {
    {
        std::unique_ptr<Stream> stream;
        if (m_tls) {
            auto tls = std::make_unique<TlsStream>(fd);
            // After a failed handshake the stream stays null, so the loop never runs and the
            // socket is simply closed.
            if (tls->ready()) stream = std::move(tls);
        } else {
            stream = std::make_unique<PlainStream>(fd);
        }
        std::string pending;
        ReceivedRequest request;
        while (stream && !m_stopping && read_request(*stream, pending, request)) {
            {
                std::lock_guard guard(m_mutex);
                // The request is recorded before the handler runs, so tests still see requests
                // whose reply hangs or never comes.
                m_requests.push_back(request);
            }
            const Reply reply = m_handler(request);
            // read_request appends headers, so the object must be reset before the next request.
            request = ReceivedRequest{};
            // A hanging reply writes nothing and discards input until the client closes or the
            // destructor shuts the socket down.
            if (reply.hang) {
                char sink[256];
                while (!m_stopping && stream->read(sink, sizeof sink) > 0) {
                }
                break;
            }
            if (!stream->write(reply.bytes) || reply.close) break;
        }
    }
    std::lock_guard guard(m_mutex);
    // The descriptor leaves m_open_fds under the lock before it is closed, so the destructor never
    // shuts down a descriptor number that has been closed and possibly reused.
    std::erase(m_open_fds, fd);
    ::close(fd);
}

FullBacklogListener::FullBacklogListener() {
    m_listener = listen_on_loopback(0, m_port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    // The queue takes one finished handshake; the filler attempts after it keep it full.
    for (int i = 0; i < 3; ++i) {
        // The sockets are non-blocking, so connect returns at once with its attempt still pending;
        // the result is deliberately ignored.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        m_fillers.push_back(fd);
    }
}

FullBacklogListener::~FullBacklogListener() {
    // Closing the fillers and then the listener ends the pending connection attempts.
    for (const int fd : m_fillers) ::close(fd);
    ::close(m_listener);
}

}  // namespace orvalis::testing
