// 100 store_write calls through the dispatcher while sixteen requests wait on a server
// that never answers, beside 100 writes with nothing waiting, in the same run. Document
// work has workers of its own, so the waiting requests cost it nothing (target <= 1.2).

#include <stdlib.h>

#include <algorithm>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "http/http_client.h"
#include "http_test_server.h"
#include "oauth/web_access_commands.h"
#include "storage/store_commands.h"
#include "support/fake_desktop.h"

using namespace orvalis;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Each round times this many writes made one after another.
constexpr int writes = 100;

// Counts answers; the writes wait for theirs one by one, as a page flushing does.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    // The notify comes after the lock is released, so a woken waiter does not block at once on the
    // mutex.
    void add() {
        {
            std::lock_guard guard(mutex);
            ++count;
        }
        changed.notify_all();
    }
    void wait_for(int wanted) {
        std::unique_lock guard(mutex);
        // The predicate covers answers that arrive before the wait begins, as well as spurious
        // wake-ups.
        changed.wait(guard, [&] { return count >= wanted; });
    }
};

class CountedReply final : public platform::CallReply {
public:
    explicit CountedReply(Answers& answers) : m_answers(answers) {}

protected:
    // The success flag is ignored: a failed answer counts the same, so the timing covers only the
    // round trip.
    void deliver_impl(bool, const Json&) override { m_answers.add(); }

private:
    Answers& m_answers;
};

double write_round(Dispatcher& dispatcher, Host& host) {
    Answers answers;
    const auto start = Clock::now();
    for (int i = 0; i < writes; ++i) {
        // The index suffix makes each write's content differ, 2048 'x' characters followed by 0 to
        // 99.
        const Json args = {{"name", "bench.json"}, {"content", std::string(2048, 'x') + std::to_string(i)}};
        dispatcher.dispatch(host, {"store_write", args, "main", std::make_shared<CountedReply>(answers)});
        // Waiting for each answer keeps the writes serial, and also keeps the local `answers`
        // alive until the last reply has called add.
        answers.wait_for(i + 1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    char folder[] = "/tmp/orvalis-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `folder` then names the new directory that is
    // removed at the end.
    if (!mkdtemp(folder)) return 1;
    setenv("HOME", folder, 1);
    setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);

    auto server = std::make_unique<testing::TestServer>([](const testing::ReceivedRequest&) {
        testing::Reply reply;
        // With hang set, the server never answers, so each fetch sent to it stays in flight.
        reply.hang = true;
        return reply;
    });
    WorkerPool workers(4);
    auto client = http::HttpClient::create({"orvalis-bench", 5s, 120s, 10, {}}, workers.context().get_executor());
    if (!client) return 1;
    testing::FakeDesktop desktop;
    AppState state(*client, false);
    Host host{desktop, state, workers};
    Dispatcher dispatcher;
    oauth::register_web_access_commands(dispatcher);
    storage::register_storage_commands(dispatcher);

    auto median_of = [&](int rounds) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) times.push_back(write_round(dispatcher, host));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    // The idle rounds run before any fetch is dispatched. The median of 5 is element 2 once
    // sorted.
    const double idle_ms = median_of(5);
    Answers fetches;
    const Json fetch = {{"req", {{"url", server->origin() + "/held"}}}};
    // Sixteen fetches, each counted in `fetches` only once it is finally answered.
    for (int i = 0; i < 16; ++i) {
        dispatcher.dispatch(host, {"http_fetch", fetch, "main", std::make_shared<CountedReply>(fetches)});
    }
    // The pause gives the fetches time to reach the server before the loaded rounds start.
    std::this_thread::sleep_for(200ms);
    const double loaded_ms = median_of(5);
    // For example, 60 ms loaded against 50 ms idle gives 1.2, which still counts as ok.
    const double ratio = loaded_ms / idle_ms;
    std::printf("100 store_write (median of 5): %.1f ms with 16 requests waiting, %.1f ms with none; ratio %.2f (target <= 1.2) %s\n",
                loaded_ms, idle_ms, ratio, ratio <= 1.2 ? "ok" : "OVER TARGET");
    // Destroying the server ends the hung requests, and waiting for all 16 answers keeps `fetches`
    // alive until every reply has been delivered.
    server.reset();
    fetches.wait_for(16);
    std::filesystem::remove_all(folder);
    return 0;
}
