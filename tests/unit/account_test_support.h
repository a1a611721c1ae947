/*
 * Test scaffolding for the account code. TempFolder gives each test a fresh mkdtemp folder removed
 * at its end, and AccountWorld builds on it a local HTTPS test server, a client, app state and
 * oauth::Services whose data folder, key file and clock all live inside the world. Tests swap the
 * server's handler with serve, seed and read the vault through store and stored, and count
 * received requests by target prefix with requests_to. Members are built in declaration order, so
 * the folder and server exist before services is made from them.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "http/http_client.h"
#include "http_test_server.h"
#include "test_client.h"
#include "app/app_state.h"
#include "oauth/services.h"
#include "oauth/vault.h"

namespace orvalis::testing {

// A private folder for one test, removed at its end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalis-test-XXXXXX").string();
        // A failed mkdtemp throws so the test stops before using a path that does not exist.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The account code against a folder, a key and a clock of its own and one local HTTPS
// server that plays both the token endpoints and the API hosts.
struct AccountWorld {
    TempFolder folder;
    std::shared_ptr<http::HttpClient> client;
    std::unique_ptr<AppState> state;
    // Atomic so a test can move the clock while other threads read it through the services' clock
    // function.
    std::atomic<std::int64_t> now{1'700'000'000};
    std::mutex handler_mutex;
    // Until serve is called, every request is answered with 500 and "no handler".
    TestServer::Handler handler = [](const ReceivedRequest&) { return respond(500, "no handler"); };
    TestServer server{[this](const ReceivedRequest& request) {
                          // The handler is copied under the lock and called outside it, so serve
                          // can replace it while a request is being answered.
                          TestServer::Handler current;
                          {
                              std::lock_guard guard(handler_mutex);
                              current = handler;
                          }
                          return current(request);
                      },
                      true};
    // The data protection key lives under config/user.key inside the test folder.
    oauth::Services services = make_services(folder.path() / "config" / "user.key");

    AccountWorld() {
        client = make_test_client(
            {"orvalis-test/1", std::chrono::seconds(5), std::chrono::seconds(10), 10, test_ca_file()});
        // The state takes the client, so it is made only after the client exists.
        state = std::make_unique<AppState>(client, false);
    }

    oauth::Services make_services(const std::filesystem::path& key_file) {
        const std::filesystem::path data = folder.path() / "data";
        // Both token endpoints point at this one server, under /google/token and /ms.
        return oauth::Services{server.origin("localhost") + "/google/token",
                               server.origin("localhost") + "/ms",
                               {"localhost", "api.localhost", "127.0.0.2"},
                               "0123456789abcdefghijklmnop",
                               [data]() -> Result<std::filesystem::path> {
                                   // The data folder is created on each request for it and then
                                   // returned.
                                   std::filesystem::create_directories(data);
                                   return data;
                               },
                               platform::DataProtection(key_file),
                               [this] { return now.load(); }};
    }

    void serve(TestServer::Handler next) {
        std::lock_guard guard(handler_mutex);
        handler = std::move(next);
    }

    // Lies in the same data folder the services hand out.
    std::filesystem::path vault_file() const { return folder.path() / "data" / "accounts.vault"; }

    std::string api(std::string_view path, std::string_view host = "localhost") const {
        // origin(host) sets the host name used in the URL, localhost by default.
        return server.origin(host) + std::string(path);
    }

    static oauth::Account google(std::string email = "ana@example.com") {
        oauth::Account account;
        account.id = "google:" + email;
        account.provider = "google";
        account.email = email;
        account.name = "Ana";
        account.client_id = "google-client";
        account.client_secret = "google-secret";
        account.refresh_token = "refresh-1";
        account.access_token = "access-1";
        return account;
    }

    static oauth::Account microsoft(std::string email = "rui@example.com") {
        oauth::Account account;
        account.id = "microsoft:" + email;
        account.provider = "microsoft";
        account.email = email;
        account.name = "Rui";
        account.client_id = "ms-client";
        // The Microsoft account sets no client_secret.
        account.refresh_token = "refresh-ms";
        account.access_token = "access-ms";
        return account;
    }

    void store(std::initializer_list<oauth::Account> accounts) {
        oauth::Vault vault;
        // The vault is keyed by id, so of two accounts with the same id the last one wins.
        for (const oauth::Account& account : accounts) vault[account.id] = account;
        const Status saved = oauth::save_vault(services, vault);
        // A failed save throws, stopping the test at setup.
        if (!saved) throw std::runtime_error(saved.error());
    }

    oauth::Vault stored() {
        auto vault = oauth::load_vault(services);
        if (!vault) throw std::runtime_error(vault.error());
        return *vault;
    }

    int requests_to(std::string_view prefix) const {
        int count = 0;
        // rfind(prefix, 0) == 0 is a starts-with test and the bool adds 0 or 1; a prefix of
        // "/google" counts "/google/token".
        for (const ReceivedRequest& request : server.requests()) count += request.target.rfind(prefix, 0) == 0;
        return count;
    }
};

}  // namespace orvalis::testing
