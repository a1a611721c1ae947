#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_commands.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "http/http_client.h"
#include "oauth/web_access_commands.h"
#include "storage/store_commands.h"
#include "support/fake_desktop.h"
#include "support/temp_home.h"
#include "http_test_server.h"

namespace orvalis {
namespace {

using namespace std::chrono_literals;

// Records the order in which calls are answered, across threads.
struct AnswerLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> answered;

    // Notifies under the lock: the waiter may destroy the log as soon as it sees the answer.
    void add(const std::string& name) {
        std::lock_guard guard(mutex);
        answered.push_back(name);
        changed.notify_all();
    }
    bool wait_for_count(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, [&] { return answered.size() >= count; });
    }
    std::vector<std::string> snapshot() {
        std::lock_guard guard(mutex);
        return answered;
    }
};

class LoggedReply final : public platform::CallReply {
public:
    LoggedReply(AnswerLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}

protected:
    void deliver_impl(bool, const Json&) override { m_log.add(m_name); }

private:
    AnswerLog& m_log;
    std::string m_name;
};

// A server that never answers, counting the requests that reach it.
struct HangingServer {
    std::atomic<int> arrived{0};
    std::unique_ptr<testing::TestServer> server =
        std::make_unique<testing::TestServer>([this](const testing::ReceivedRequest&) {
            ++arrived;
            testing::Reply reply;
            reply.hang = true;
            return reply;
        });
};

// Sends sixteen fetches to the server and waits until every one is on the wire and waiting.
void send_held_fetches(Dispatcher& dispatcher, Host& host, AnswerLog& log, HangingServer& hanging) {
    const Json fetch = {{"req", {{"url", hanging.server->origin() + "/slow"}}}};
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(dispatcher.dispatch(host, {"http_fetch", fetch, "main", std::make_shared<LoggedReply>(log, "fetch")}));
    }
    for (int i = 0; i < 3000 && hanging.arrived.load() < 16; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(hanging.arrived.load(), 16);
}

TEST(FileWorkTest, AStoreWriteIsAnsweredWhileSixteenRequestsWait) {
    testing::TempHome home;
    // Made first so that it outlives the workers that answer into it.
    AnswerLog log;
    HangingServer hanging;
    WorkerPool workers(4);
    auto client = http::HttpClient::create({"orvalis-test/1", 5s, 60s, 10, {}}, workers.context().get_executor());
    ASSERT_TRUE(client.ok());
    testing::FakeDesktop desktop;
    AppState state(*client, false);
    Host host{desktop, state, workers};
    Dispatcher dispatcher;
    oauth::register_web_access_commands(dispatcher);
    storage::register_storage_commands(dispatcher);

    // The write goes once every request is on the wire and waiting.
    send_held_fetches(dispatcher, host, log, hanging);
    if (::testing::Test::HasFatalFailure()) return;
    const Json write = {{"name", "settings.json"}, {"content", "{}"}};
    ASSERT_TRUE(dispatcher.dispatch(host, {"store_write", write, "main", std::make_shared<LoggedReply>(log, "write")}));

    ASSERT_TRUE(log.wait_for_count(1, 30s));
    EXPECT_EQ(log.snapshot(), std::vector<std::string>{"write"});
    EXPECT_EQ(testing::read_file(home.data / "pt.orvalis.desktop" / "settings.json"), "{}");

    // The held requests end when their server goes; every task is done before the host goes.
    hanging.server.reset();
    ASSERT_TRUE(log.wait_for_count(17, 60s));
}

TEST(FileWorkTest, RequestsWaitingForAnswersHoldNoWorker) {
    // Made first so that it outlives the workers that answer into it.
    AnswerLog log;
    HangingServer hanging;
    // One general worker only: a request that held it would keep the probe from running.
    WorkerPool workers(1);
    auto client = http::HttpClient::create({"orvalis-test/1", 5s, 60s, 10, {}}, workers.context().get_executor());
    ASSERT_TRUE(client.ok());
    testing::FakeDesktop desktop;
    AppState state(*client, false);
    Host host{desktop, state, workers};
    Dispatcher dispatcher;
    oauth::register_web_access_commands(dispatcher);
    dispatcher.add({"probe", CommandKind::async, [](Host&, ArgReader& args) -> Result<Json> {
                        if (args.failed()) return args.failure();
                        return Json(true);
                    }});

    // Every request is on the wire and waiting before the probe is sent.
    send_held_fetches(dispatcher, host, log, hanging);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(dispatcher.dispatch(host, {"probe", Json::object(), "main", std::make_shared<LoggedReply>(log, "probe")}));

    ASSERT_TRUE(log.wait_for_count(1, 30s));
    EXPECT_EQ(log.snapshot(), std::vector<std::string>{"probe"});

    hanging.server.reset();
    ASSERT_TRUE(log.wait_for_count(17, 60s));
}

TEST(FileWorkTest, TheQuitLetsAWriteUnderWayFinishFirst) {
    testing::FakeDesktop desktop;
    AppState state(nullptr, false);
    WorkerPool workers(1);
    Host host{desktop, state, workers};

    std::atomic<bool> started{false};
    std::atomic<bool> written{false};
    workers.post_file_work([&] {
        started = true;
        std::this_thread::sleep_for(300ms);
        written = true;
    });
    while (!started) std::this_thread::sleep_for(1ms);
    finish_quit(host);
    EXPECT_TRUE(written.load());
    EXPECT_EQ(desktop.exits, std::vector<int>{0});
}

TEST(FileWorkTest, TheQuitWaitsForAWriteOnlySoLong) {
    testing::FakeDesktop desktop;
    AppState state(nullptr, false);
    WorkerPool workers(1);
    Host host{desktop, state, workers};

    std::mutex hold;
    std::unique_lock held(hold);
    std::atomic<bool> done{false};
    workers.post_file_work([&] {
        std::lock_guard wait(hold);
        done = true;
    });
    // A write that never ends does not keep the program open.
    finish_quit(host);
    EXPECT_FALSE(done.load());
    EXPECT_EQ(desktop.exits, std::vector<int>{0});
    held.unlock();
    while (!done) std::this_thread::sleep_for(1ms);
}

}  // namespace
}  // namespace orvalis
