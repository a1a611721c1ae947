/*
 * Implements the Executor with an asio thread pool for posted tasks and a detached thread for each
 * delayed task.
 */
#include "app/worker_pool.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <system_error>
#include <thread>

namespace orvalis {

WorkerPool::WorkerPool(std::size_t threads) : m_pool(new asio::thread_pool(threads)) {}

void WorkerPool::post_impl(std::function<void()> task) { asio::post(*m_pool, std::move(task)); }

bool WorkerPool::start_delayed_impl(std::chrono::milliseconds delay, std::function<void()> task) {
    try {
        std::thread([delay, task = std::move(task)] {
            std::this_thread::sleep_for(delay);
            task();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace orvalis
