#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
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

    // Replaces the value and hands back the old one in one step.
    T exchange(T value) {
        std::lock_guard guard(m_mutex);
        return std::exchange(m_value, std::move(value));
    }

private:
    mutable std::mutex m_mutex;
    T m_value;
};

// A lock with one holder whose waiters are served in arrival order.
class FifoLock {
public:
    class Guard {
    public:
        explicit Guard(FifoLock& lock) : m_lock(&lock) { m_lock->acquire(); }
        Guard(Guard&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (m_lock) m_lock->release();
        }

    private:
        FifoLock* m_lock;
    };

    Guard lock() { return Guard(*this); }

    // How many callers are queued behind the holder.
    std::uint64_t waiting() {
        std::lock_guard guard(m_mutex);
        return m_next_ticket - m_serving - (m_next_ticket > m_serving ? 1 : 0);
    }

private:
    void acquire() {
        std::unique_lock guard(m_mutex);
        const std::uint64_t ticket = m_next_ticket++;
        m_turn.wait(guard, [&] { return m_serving == ticket; });
    }

    void release() {
        {
            std::lock_guard guard(m_mutex);
            ++m_serving;
        }
        m_turn.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_next_ticket = 0;
    std::uint64_t m_serving = 0;
};

}  // namespace orvalis
