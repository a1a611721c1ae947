/*
 * Keeps one running instance per app_id. acquire tries an exclusive non-blocking flock on
 * app_id.lock in the user's runtime folder; when another process holds it, it connects to
 * app_id.sock and answers handed_over. The holder deletes any stale socket, binds and listens, and
 * keeps both descriptors in the InstanceLock. listen later adds a main-loop watch that accepts
 * each connection and calls the stored callback. The destructor removes the watch and closes the
 * descriptors, which frees the lock for the next start.
 */
#include "platform/gtk/single_instance.h"

#include <fcntl.h>
#include <glib.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace orvalis::platform::gtk {

namespace {

std::string runtime_dir() {
    std::string dir = g_get_user_runtime_dir();
    // The result is not checked; a folder that cannot be made shows up later as a failed open or
    // bind.
    g_mkdir_with_parents(dir.c_str(), 0700);
    return dir;
}

bool fill_address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL, which the memset supplies, so a path as long as
    // sun_path is refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

void notify_primary(const std::string& socket_path) {
    sockaddr_un address;
    if (!fill_address(socket_path, address)) return;
    // The first start may still be setting up its socket: retry for about two seconds.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        // Until the primary has bound and is listening, connect fails; each failed try sleeps 50
        // ms.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // The primary never reads these bytes: the connection alone counts as a second start.
            const char message[] = "activate\n";
            (void)!write(fd, message, sizeof message - 1);
            close(fd);
            return;
        }
        close(fd);
        // 40 tries of 50 ms each come to two seconds, after which this gives up silently and the
        // caller still answers handed_over.
        g_usleep(50 * 1000);
    }
}

}  // namespace

InstanceLock::Outcome InstanceLock::acquire(const std::string& app_id, std::unique_ptr<InstanceLock>& lock) {
    const std::string dir = runtime_dir();
    const std::string lock_path = dir + "/" + app_id + ".lock";
    const std::string socket_path = dir + "/" + app_id + ".sock";

    const int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Any flock failure, not only one held by another process, hands over; a failed open skips the
    // lock and runs as primary.
    if (lock_fd >= 0 && flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        close(lock_fd);
        notify_primary(socket_path);
        return Outcome::handed_over;
    }
    // Without a lock file we still run, as the only instance we know of.
    int listen_fd = -1;
    sockaddr_un address;
    if (fill_address(socket_path, address)) {
        // bind fails on a path that already exists, so the old socket file must be gone first.
        unlink(socket_path.c_str());  // left by a start that crashed; we hold the lock now
        // Non-blocking so the accept loop ends on EAGAIN instead of stalling the main loop.
        listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listen_fd >= 0 && (bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                               ::listen(listen_fd, 8) != 0)) {
            close(listen_fd);
            listen_fd = -1;
        }
    }
    // lock_fd may be -1 here.
    lock.reset(new InstanceLock(lock_fd, listen_fd));
    return Outcome::primary;
}

InstanceLock::~InstanceLock() {
    // The source is removed before the descriptor closes, so the main loop never polls a closed
    // fd.
    if (m_watch) g_source_remove(m_watch);
    if (m_listen_fd >= 0) close(m_listen_fd);
    if (m_lock_fd >= 0) close(m_lock_fd);
}

void InstanceLock::listen(std::function<void()> on_second_start) {
    if (m_listen_fd < 0) return;
    m_on_second_start = std::move(on_second_start);
    // The watch holds this raw pointer, which the destructor's g_source_remove keeps valid.
    m_watch = g_unix_fd_add(
        m_listen_fd, G_IO_IN,
        [](int fd, GIOCondition, gpointer data) -> gboolean {
            auto* self = static_cast<InstanceLock*>(data);
            // Any connection is a later start of the same user: the folder is private.
            for (;;) {
                const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                // The loop drains the backlog, so several starts waiting at once each trigger the
                // callback once.
                if (client < 0) break;
                close(client);
                if (self->m_on_second_start) self->m_on_second_start();
            }
            return G_SOURCE_CONTINUE;
        },
        this);
}

}  // namespace orvalis::platform::gtk
