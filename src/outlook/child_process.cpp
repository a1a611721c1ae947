#include "outlook/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "platform/os_error.h"

namespace orvalis::outlook {

namespace {

using Clock = std::chrono::steady_clock;
using Strand = asio::strand<asio::any_io_executor>;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Keeps a new descriptor off 0, 1 and 2 (a host started with those closed hands them
// out again), so that placing the child's streams there cannot clobber one another.
int above_standard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

// Both ends close-on-exec, so children started by other threads never hold them open.
bool make_pipe(Fd& read_end, Fd& write_end) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read_end.reset(above_standard(ends[0]));
    write_end.reset(above_standard(ends[1]));
    return read_end.is_open() && write_end.is_open();
}

struct Found {
    std::string path;
    int error = 0;
};

// execvp's search without its fall-back to /bin/sh: a candidate that exists but may not
// be executed is skipped and reported as EACCES if nothing better turns up.
Found find_program(const std::string& name) {
    if (name.find('/') != std::string::npos) return {name, 0};
    const char* variable = std::getenv("PATH");
    const std::string search = variable ? variable : "/bin:/usr/bin";
    int error = ENOENT;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t colon = search.find(':', begin);
        std::string folder = search.substr(begin, colon == std::string::npos ? std::string::npos : colon - begin);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) return {candidate, 0};
            error = EACCES;
        } else if (errno == EACCES) {
            error = EACCES;
        }
        if (colon == std::string::npos) break;
        begin = colon + 1;
    }
    return {{}, error};
}

struct ChildSetup {
    pid_t parent;
    const char* path;
    char* const* argv;
    int in;
    int out;
    int err;
    int exec_status;
};

[[noreturn]] void report_and_exit(int status_fd, int error) {
    ssize_t ignored = ::write(status_fd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void exec_child(const ChildSetup& setup) {
    ::setpgid(0, 0);
    // Dies with the thread that started it; if that already happened, give up now.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report_and_exit(setup.exec_status, errno);
    if (::getppid() != setup.parent) ::_exit(127);

    // A blocked mask and ignored signals would survive the exec.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);

    if (::dup2(setup.in, STDIN_FILENO) < 0 || ::dup2(setup.out, STDOUT_FILENO) < 0 ||
        ::dup2(setup.err, STDERR_FILENO) < 0) {
        report_and_exit(setup.exec_status, errno);
    }
    ::execv(setup.path, setup.argv);
    report_and_exit(setup.exec_status, errno);
}

// Kills the child's whole group, then reaps the child. Killing before reaping keeps the
// group id from being reused meanwhile.
void kill_and_reap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);  // in case it never became a group leader
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Owns a started child until a run takes it over: letting go kills it.
class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : m_pid(pid) {}
    ~ChildGuard() {
        if (m_pid > 0) kill_and_reap(m_pid);
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    void release() { m_pid = -1; }

private:
    pid_t m_pid;
};

ChildRun outcome(ChildRun::Outcome kind, int error = 0) {
    ChildRun run;
    run.outcome = kind;
    if (error != 0) run.error = platform::os_error_text(error);
    return run;
}

ChildRun failure(const std::error_code& error) {
    ChildRun run;
    run.outcome = ChildRun::Outcome::failed;
    run.error = error.message();
    return run;
}

// Without an exit watch, how often to look whether the child has exited.
constexpr auto first_pause = std::chrono::milliseconds(1);
constexpr auto longest_pause = std::chrono::milliseconds(16);

// One started child, up to its reaping. Every handler runs on one strand, so the
// streams, the exit watch and the limit never race one another. Dropped unfinished (its
// executor gone), it kills the child's group on the way out.
class CapturedRun : public std::enable_shared_from_this<CapturedRun> {
public:
    // Each descriptor passes over once it is registered: a throw closes none twice.
    CapturedRun(const asio::any_io_executor& io, pid_t pid, Fd& out, Fd& err, Fd& exit_watch)
        : m_strand(asio::make_strand(io)),
          m_out(m_strand),
          m_err(m_strand),
          m_exit(m_strand),
          m_limit(m_strand),
          m_retry(m_strand),
          m_pid(pid),
          m_has_exit_watch(exit_watch.is_open()) {
        m_out.pipe.assign(out.get());
        out.release();
        m_err.pipe.assign(err.get());
        err.release();
        if (m_has_exit_watch) {
            m_exit.assign(exit_watch.get());
            exit_watch.release();
        }
    }
    ~CapturedRun() { stop_child(); }
    CapturedRun(const CapturedRun&) = delete;
    CapturedRun& operator=(const CapturedRun&) = delete;

    void begin(Clock::time_point deadline, ChildDone done) {
        m_done = std::move(done);
        asio::post(m_strand, [self = shared_from_this(), deadline] { self->watch(deadline); });
    }

private:
    struct Stream {
        explicit Stream(const Strand& strand) : pipe(strand) {}
        asio::posix::stream_descriptor pipe;
        std::string text;
        std::array<char, 65536> buffer;
    };

    void watch(Clock::time_point deadline) {
        m_limit.expires_at(deadline);
        m_limit.async_wait([self = shared_from_this()](const std::error_code& error) {
            if (error == asio::error::operation_aborted || self->m_finished) return;
            self->finish(error ? failure(error) : outcome(ChildRun::Outcome::timed_out));
        });
        read(m_out);
        read(m_err);
        if (m_has_exit_watch) {
            m_exit.async_wait(asio::posix::descriptor_base::wait_read,
                              [self = shared_from_this()](const std::error_code& error) { self->on_exit(error); });
        }
    }

    void read(Stream& stream) {
        stream.pipe.async_read_some(asio::buffer(stream.buffer),
                                    [self = shared_from_this(), &stream](const std::error_code& error,
                                                                         std::size_t count) {
                                        self->on_read(stream, error, count);
                                    });
    }

    void on_read(Stream& stream, const std::error_code& error, std::size_t count) {
        if (m_finished) return;
        try {
            stream.text.append(stream.buffer.data(), count);
        } catch (const std::bad_alloc&) {
            return finish(outcome(ChildRun::Outcome::failed, ENOMEM));
        }
        if (!error) return read(stream);
        if (error != asio::error::eof) return finish(failure(error));
        std::error_code ignored;
        stream.pipe.close(ignored);
        reap_when_done();
    }

    void on_exit(const std::error_code& error) {
        if (m_finished) return;
        if (error) return finish(failure(error));
        m_exited = true;
        reap_when_done();
    }

    // Reaps the child once both streams have ended and it has exited. Until then its
    // number stays reserved, so a kill of its group can never reach a stranger.
    void reap_when_done() {
        if (m_out.pipe.is_open() || m_err.pipe.is_open()) return;
        if (m_has_exit_watch && !m_exited) return;
        pid_t reaped;
        while ((reaped = ::waitpid(m_pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (reaped == m_pid) {
            m_reaped = true;
            ChildRun run;
            run.out = std::move(m_out.text);
            run.err = std::move(m_err.text);
            return finish(std::move(run));
        }
        if (reaped < 0) {
            const int error = errno;
            // Someone else reaped it: its number is no longer ours to signal.
            if (error == ECHILD) m_reaped = true;
            return finish(outcome(ChildRun::Outcome::failed, error));
        }
        // Not exited yet; with no exit watch to say when, look again shortly.
        m_retry.expires_after(m_pause);
        m_pause = std::min<Clock::duration>(m_pause * 2, longest_pause);
        m_retry.async_wait([self = shared_from_this()](const std::error_code& error) {
            if (!error && !self->m_finished) self->reap_when_done();
        });
    }

    void finish(ChildRun run) {
        m_finished = true;
        stop_child();
        std::error_code ignored;
        m_out.pipe.close(ignored);
        m_err.pipe.close(ignored);
        m_exit.close(ignored);
        m_limit.cancel();
        m_retry.cancel();
        const ChildDone done = std::move(m_done);
        done(std::move(run));
    }

    void stop_child() {
        if (m_reaped) return;
        m_reaped = true;
        kill_and_reap(m_pid);
    }

    Strand m_strand;
    Stream m_out;
    Stream m_err;
    asio::posix::stream_descriptor m_exit;  // the child's pidfd
    asio::steady_timer m_limit;
    asio::steady_timer m_retry;
    const pid_t m_pid;
    const bool m_has_exit_watch;
    bool m_exited = false;
    bool m_reaped = false;
    bool m_finished = false;
    Clock::duration m_pause = first_pause;
    ChildDone m_done;
};

}  // namespace

void run_captured(const asio::any_io_executor& io, const std::string& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds limit, ChildDone done) {
    using Outcome = ChildRun::Outcome;
    // Answers that are known at once still come through `io`, as every other one does.
    const auto answer = [&io, &done](ChildRun run) {
        asio::post(io, [done = std::move(done), run = std::move(run)]() mutable { done(std::move(run)); });
    };

    const Found found = find_program(program);
    if (found.error != 0) return answer(outcome(Outcome::not_started, found.error));

    // Everything the child needs is prepared here: it may not allocate after fork.
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    Fd null_in(above_standard(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
    if (!null_in.is_open()) return answer(outcome(Outcome::not_started, errno));
    Fd out_read, out_write, err_read, err_write, status_read, status_write;
    if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write) || !make_pipe(status_read, status_write)) {
        return answer(outcome(Outcome::not_started, errno));
    }

    const ChildSetup setup{::getpid(),   found.path.c_str(), argv.data(),       null_in.get(),
                           out_write.get(), err_write.get(),    status_write.get()};
    const pid_t pid = ::fork();
    if (pid < 0) return answer(outcome(Outcome::not_started, errno));
    if (pid == 0) exec_child(setup);

    const Clock::time_point deadline = Clock::now() + limit;
    ChildGuard child(pid);
    // Also from this side, so that a kill of the group can never miss it.
    ::setpgid(pid, pid);
    null_in.reset();
    out_write.reset();
    err_write.reset();
    status_write.reset();

    // Only as long as the exec takes: the pipe closes with it, or carries its error.
    int exec_error = 0;
    ssize_t got;
    while ((got = ::read(status_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    if (got < 0) return answer(outcome(Outcome::failed, errno));
    if (got == static_cast<ssize_t>(sizeof exec_error)) return answer(outcome(Outcome::not_started, exec_error));
    status_read.reset();

    // Readable once the child has exited. Kernels before 5.3 have no pidfd; the run then
    // looks for the exit at short intervals once both streams have ended.
    Fd exit_watch(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!exit_watch.is_open() && errno != ENOSYS) return answer(outcome(Outcome::failed, errno));

    std::shared_ptr<CapturedRun> run;
    try {
        run = std::make_shared<CapturedRun>(io, pid, out_read, err_read, exit_watch);
    } catch (const std::system_error& error) {
        return answer(failure(error.code()));
    }
    child.release();
    run->begin(deadline, std::move(done));
}

}  // namespace orvalis::outlook
