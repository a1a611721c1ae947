#pragma once

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orvalis::outlook {

// What became of one captured child process.
struct ChildRun {
    enum class Outcome {
        exited,       // both streams read to their end and the process reaped
        not_started,  // the program was not found or could not be executed
        failed,       // reading its streams or waiting for it failed
        timed_out,    // the limit passed first; nothing it wrote is kept
    };
    Outcome outcome = Outcome::exited;
    std::string error;  // the system's text, for not_started and failed
    std::string out;
    std::string err;
};

using ChildDone = std::function<void(ChildRun)>;

// Starts `program`, searched on PATH like execvp but never through a shell, with `args`
// and standard input from /dev/null, then returns. Both output streams, the process's
// exit and the limit are waited for on `io`, so no thread is held meanwhile. `done` is
// called once, through `io` and never from within this call, when both streams reached
// their end and the process was reaped, or when the limit passed or something failed.
// The exit code is not reported: callers judge by the output alone.
//
// The child leads a process group of its own and gets SIGKILL when the thread that
// started it goes away (the host dying included). Whenever the run ends without the
// child having exited by itself (time-out, failure, `io` dropping the wait), the whole
// group is killed and the child reaped.
void run_captured(const asio::any_io_executor& io, const std::string& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds limit, ChildDone done);

}  // namespace orvalis::outlook
