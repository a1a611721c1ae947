#pragma once

#include <cstddef>

#include "app/host.h"

namespace asio {
class thread_pool;
}

namespace orvalis {

// The asynchronous commands' workers. The pool is never joined: the exit abandons
// whatever still runs, so a pending request cannot hold the program open.
class WorkerPool final : public Executor {
public:
    explicit WorkerPool(std::size_t threads);
    asio::thread_pool& context() const { return *m_pool; }

protected:
    void post_impl(std::function<void()> task) override;
    bool start_delayed_impl(std::chrono::milliseconds delay, std::function<void()> task) override;

private:
    asio::thread_pool* m_pool;  // deliberately leaked, see above
};

}  // namespace orvalis
