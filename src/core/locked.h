#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvalis {

// A value behind its own lock; every access holds the lock for one read or one write.
template <class T>
class Locked {
public:
    explicit Locked(T initial = T{}) : m_value(std::move(initial)) {}

    T get() const {
        std::lock_guard guard(m_mutex);
        return m_value;
    }

    void set(T value) {
        std::lock_guard guard(m_mutex);
        m_value = std::move(value);
    }

    // Runs `body` on the value with the lock held; it must not come back to this lock.
    template <class Body>
    decltype(auto) with(Body&& body) {
        std::lock_guard guard(m_mutex);
        return std::forward<Body>(body)(m_value);
    }

    // Replaces the value and hands back the old one in one step.
    T exchange(T value) {
        std::lock_guard guard(m_mutex);
        return std::exchange(m_value, std::move(value));
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
};

// A lock with one holder whose waiters are served in arrival order. Nobody waits for
// it on a thread: a caller hands in the rest of its work, which runs on the caller's
// executor once the lock is its own, so any number of waiters holds no worker thread.
class FifoLock {
public:
    // Holds the lock until it is released or destroyed, on any thread. Move it into
    // the next step to keep the lock across it (wrapped in a shared_ptr where the step
    // must be copyable).
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                release();
                m_lock = std::exchange(other.m_lock, nullptr);
            }
            return *this;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { release(); }

        bool holds() const { return m_lock != nullptr; }

        // Hands the lock to the next waiter now; later calls do nothing.
        void release() {
            if (FifoLock* lock = std::exchange(m_lock, nullptr)) lock->pass_on();
        }

    private:
        friend class FifoLock;
        explicit Guard(FifoLock* lock) : m_lock(lock) {}
        FifoLock* m_lock = nullptr;
    };

    // Runs with the lock held. It must not throw: its failures travel as results.
    using Continuation = std::function<void(Guard)>;

    FifoLock() = default;
    FifoLock(const FifoLock&) = delete;
    FifoLock& operator=(const FifoLock&) = delete;

    // Returns at once. `next` is posted to `executor` (anything with
    // post(std::function<void()>)) as soon as everyone who asked before has released.
    template <class Executor>
    void acquire(Executor& executor, Continuation next) {
        enqueue(Waiter{[&executor](std::function<void()> task) { executor.post(std::move(task)); }, std::move(next)});
    }

    // How many callers are queued behind the holder.
    std::size_t waiting() const {
        std::lock_guard guard(m_mutex);
        return m_queue.size();
    }

    bool held() const {
        std::lock_guard guard(m_mutex);
        return m_held;
    }

private:
    struct Waiter {
        std::function<void(std::function<void()>)> post;
        Continuation next;
    };

    void enqueue(Waiter waiter) {
        {
            std::lock_guard guard(m_mutex);
            if (m_held) {
                m_queue.push_back(std::move(waiter));
                return;
            }
            m_held = true;
        }
        start(std::move(waiter));
    }

    // The lock goes straight to the first waiter, so a newcomer cannot pass it.
    void pass_on() {
        std::optional<Waiter> next;
        {
            std::lock_guard guard(m_mutex);
            if (m_queue.empty()) {
                m_held = false;
                return;
            }
            next.emplace(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        start(std::move(*next));
    }

    // Outside the mutex: the executor may run the task on this very thread.
    void start(Waiter waiter) {
        auto post = std::move(waiter.post);
        auto next = std::make_shared<Continuation>(std::move(waiter.next));
        post([this, next] {
            Continuation run = std::move(*next);
            run(Guard(this));
        });
    }

    mutable std::mutex m_mutex;
    bool m_held = false;
    std::deque<Waiter> m_queue;
};

}  // namespace orvalis
