#pragma once

#include <functional>
#include <memory>
#include <string>

namespace orvalis::platform::gtk {

// Single instance without a session bus: an flock'ed lock file plus a Unix socket
// in the user's runtime folder. The first start holds the lock and listens; a later
// start connects, which asks the first to come forward, and then ends.
class InstanceLock {
public:
    enum class Outcome { primary, handed_over };

    static Outcome acquire(const std::string& app_id, std::unique_ptr<InstanceLock>& lock);
    ~InstanceLock();

    // Calls `on_second_start` on the main loop for every later start.
    void listen(std::function<void()> on_second_start);

private:
    InstanceLock(int lock_fd, int listen_fd) : m_lock_fd(lock_fd), m_listen_fd(listen_fd) {}

    int m_lock_fd;
    int m_listen_fd;
    unsigned m_watch = 0;
    std::function<void()> m_on_second_start;
};

}  // namespace orvalis::platform::gtk
