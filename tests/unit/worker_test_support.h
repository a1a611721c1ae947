#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/host.h"

namespace orvalis::testing {

// A small real worker pool that a test can look into and that joins its threads.
class TestPool final : public Executor {
public:
    explicit TestPool(std::size_t threads) {
        for (std::size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
    }
    ~TestPool() override {
        {
            std::lock_guard guard(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& thread : m_threads) thread.join();
    }

    std::size_t size() const { return m_threads.size(); }

    // Tasks posted and not finished yet, running or queued.
    std::size_t unfinished() {
        std::lock_guard guard(m_mutex);
        return m_queue.size() + m_running;
    }

    // Waits until no task is running or queued.
    void drain() {
        std::unique_lock guard(m_mutex);
        m_idle.wait(guard, [&] { return m_queue.empty() && m_running == 0; });
    }

protected:
    // Notifies under the lock: a task posted from another thread may end the test, and
    // with it the pool, before a notify after the unlock returned.
    void post_impl(std::function<void()> task) override {
        std::lock_guard guard(m_mutex);
        m_queue.push_back(std::move(task));
        m_wake.notify_one();
    }
    bool start_delayed_impl(std::chrono::milliseconds, std::function<void()>) override { return false; }

private:
    void work() {
        std::unique_lock guard(m_mutex);
        while (true) {
            m_wake.wait(guard, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping and drained
            auto task = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
            guard.unlock();
            task();
            task = nullptr;
            guard.lock();
            --m_running;
            if (m_queue.empty() && m_running == 0) m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Starts an operation that answers through a callback and waits here for its answer.
template <class T, class Start>
T await(Start start) {
    auto promise = std::make_shared<std::promise<T>>();
    auto answer = promise->get_future();
    start([promise](T value) { promise->set_value(std::move(value)); });
    return answer.get();
}

}  // namespace orvalis::testing
