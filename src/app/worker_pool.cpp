#include "app/worker_pool.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvalis {

// File tasks posted and not finished yet.
struct WorkerPool::FileWork {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t unfinished = 0;
};

WorkerPool::WorkerPool(std::size_t threads, std::size_t file_threads)
    : m_pool(new asio::thread_pool(threads)),
      m_file_pool(new asio::thread_pool(file_threads)),
      m_file_work(std::make_shared<FileWork>()) {}

void WorkerPool::post_impl(std::function<void()> task) { asio::post(*m_pool, std::move(task)); }

void WorkerPool::post_file_work_impl(std::function<void()> task) {
    {
        std::lock_guard guard(m_file_work->mutex);
        ++m_file_work->unfinished;
    }
    asio::post(*m_file_pool, [work = m_file_work, task = std::move(task)] {
        struct Finish {
            FileWork& work;
            ~Finish() {
                std::lock_guard guard(work.mutex);
                if (--work.unfinished == 0) work.idle.notify_all();
            }
        } finish{*work};
        task();
    });
}

bool WorkerPool::wait_for_file_work_impl(std::chrono::milliseconds limit) {
    std::unique_lock guard(m_file_work->mutex);
    return m_file_work->idle.wait_for(guard, limit, [&] { return m_file_work->unfinished == 0; });
}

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
