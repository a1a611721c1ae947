#pragma once

#include <chrono>
#include <functional>

#include "app/app_state.h"
#include "platform/desktop.h"

namespace orvalis {

// Runs work off the main thread: the worker pool of asynchronous commands and
// short-lived delay threads. A seam so tests can run or hold the work themselves.
class Executor {
public:
    virtual ~Executor() = default;
    void post(std::function<void()> task) { post_impl(std::move(task)); }
    // Runs `task` on a thread of its own after `delay`; false when no thread could start.
    bool start_delayed(std::chrono::milliseconds delay, std::function<void()> task) {
        return start_delayed_impl(delay, std::move(task));
    }

protected:
    virtual void post_impl(std::function<void()> task) = 0;
    virtual bool start_delayed_impl(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// What a command or handler reaches besides its arguments.
struct Host {
    platform::Desktop& desktop;
    AppState& state;
    Executor& executor;
};

}  // namespace orvalis
