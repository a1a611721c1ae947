#pragma once

#include <cstddef>
#include <memory>

#include "app/host.h"

namespace asio {
class thread_pool;
}

namespace orvalis {

// The asynchronous commands' workers, and the file workers that run only document
// reads and writes. The workers' event loop (context()) also drives every network wait:
// requests, the sign-in's listener and the Outlook runner's children hold no worker. The pools are never joined: the exit abandons whatever still runs,
// so a pending request cannot hold the program open.
class WorkerPool final : public Executor {
public:
    explicit WorkerPool(std::size_t threads, std::size_t file_threads = 2);
    asio::thread_pool& context() const { return *m_pool; }

protected:
    void post_impl(std::function<void()> task) override;
    bool start_delayed_impl(std::chrono::milliseconds delay, std::function<void()> task) override;
    void post_file_work_impl(std::function<void()> task) override;
    bool wait_for_file_work_impl(std::chrono::milliseconds limit) override;

private:
    struct FileWork;
    asio::thread_pool* m_pool;        // deliberately leaked, see above
    asio::thread_pool* m_file_pool;   // likewise
    std::shared_ptr<FileWork> m_file_work;
};

}  // namespace orvalis
