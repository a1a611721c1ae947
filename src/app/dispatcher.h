#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json.h"
#include "core/result.h"
#include "app/args.h"
#include "app/host.h"
#include "platform/desktop.h"

namespace orvalis {

// sync: answered on the main thread before dispatch returns. async: a task on the
// worker pool. deferred: starts on the worker pool and answers through its completion,
// possibly later and from another thread, so it can wait without holding a worker.
enum class CommandKind { sync, async, deferred };

// A command's body: it reads its arguments through `args` first and must return the
// reader's failure before doing anything when `args.failed()`.
using CommandHandler = std::function<Result<Json>(Host& host, ArgReader& args)>;

// The answer of a deferred command, callable from any thread. Only the first call
// counts; a call after the window is gone is dropped.
using Completion = std::function<void(Result<Json>)>;

// A deferred command's body. It reads every argument before it returns (the reader
// refers to the call) and calls `done` exactly once, now or later; a throw before
// then answers as the failure text.
using DeferredHandler = std::function<void(Host& host, ArgReader& args, Completion done)>;

struct CommandSpec {
    std::string name;
    CommandKind kind;
    CommandHandler handler;      // sync and async
    DeferredHandler deferred{};  // deferred
};

class Dispatcher {
public:
    void add(CommandSpec spec);
    bool contains(std::string_view name) const;

    // Not handled (false) when the name matches no command exactly; the bridge then
    // answers "Command X not found". Synchronous commands are answered before this
    // returns; asynchronous and deferred ones are handed to the worker pool.
    bool dispatch(Host& host, platform::CommandCall call) const;

private:
    std::unordered_map<std::string, CommandSpec> m_commands;
};

std::string command_not_found_text(std::string_view name);

// Runs one command body and answers its call, turning anything thrown into a failure text.
void run_command(const CommandSpec& spec, Host& host, const platform::CommandCall& call);

}  // namespace orvalis
