#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace orvalis::testing {

// One request as the server read it off the wire.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (any case), or null.
    const std::string* header(std::string_view name) const;
    int count(std::string_view name) const;
};

// What the server writes back for one request.
struct Reply {
    std::string bytes;  // written exactly as given
    bool close = false;  // close the connection after writing
    bool hang = false;   // write nothing and keep the connection open until the server stops
};

// A complete HTTP/1.1 answer with a Content-Length.
Reply respond(int status, std::string_view body, std::vector<std::pair<std::string, std::string>> headers = {});

// The self-signed certificate of the HTTPS servers (127.0.0.1, localhost, api.localhost), made
// once per test process; its PEM file is the client's CA file.
const std::string& test_ca_file();

// An HTTP or HTTPS server on 127.0.0.1 at a port the system picks. Each connection is
// served on its own thread, keep-alive included; the handler runs there.
class TestServer {
public:
    using Handler = std::function<Reply(const ReceivedRequest&)>;

    explicit TestServer(Handler handler, bool tls = false);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:PORT" (or https, or another host name for the same server).
    std::string origin(std::string_view host = "127.0.0.1") const;
    std::vector<ReceivedRequest> requests() const;
    // The latest request; throws when none has come (a timed-out client sent nothing).
    ReceivedRequest last_request() const;
    int connections() const { return m_connections.load(); }

private:
    struct Connection;
    void accept_loop();
    void serve(int fd);

    Handler m_handler;
    bool m_tls;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::vector<int> m_open_fds;
    std::vector<ReceivedRequest> m_requests;
};

// A listener whose accept queue is full and which never accepts: a connection attempt
// to it waits until the client gives up.
class FullBacklogListener {
public:
    FullBacklogListener();
    ~FullBacklogListener();
    std::uint16_t port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    std::uint16_t m_port = 0;
};

}  // namespace orvalis::testing
