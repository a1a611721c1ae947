#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/json.h"
#include "platform/desktop.h"

namespace orvalis::testing {

// Captures the one answer of a call that may come from another thread. Read the fields
// only after wait() saw the answer: they are written once, under the lock it takes.
class WaitedReply final : public platform::CallReply {
public:
    int deliveries = 0;
    bool ok = false;
    Json payload;

    // True once answered; false when `limit` passed first.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, limit, [&] { return deliveries > 0; });
    }

protected:
    // Notifies under the lock, so the waiter cannot see the answer and drop the reply first.
    void deliver_impl(bool success, const Json& value) override {
        std::lock_guard guard(m_mutex);
        ++deliveries;
        ok = success;
        payload = value;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

}  // namespace orvalis::testing
