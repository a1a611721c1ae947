/*
 * Keeps the command registry and runs its commands. add checks each CommandSpec once at set-up,
 * dispatch finds a call by its exact name and either runs it at once or posts it to the executor,
 * and run_command decodes the arguments, calls the body and answers the reply with the result or
 * the failure text.
 */
#include "app/dispatcher.h"

#include <exception>
#include <stdexcept>

namespace orvalis {

void Dispatcher::add(CommandSpec spec) {
    std::string name = spec.name;
    // A duplicate name is a set-up error that throws, not a replacement.
    if (m_commands.count(name) != 0) throw std::logic_error("command registered twice: " + name);
    // A deferred command must have its deferred body and every other kind must have a handler; the
    // unused one may be empty.
    const bool has_body = spec.kind == CommandKind::deferred ? static_cast<bool>(spec.deferred)
                                                             : static_cast<bool>(spec.handler);
    if (!has_body) throw std::logic_error("command without a body of its kind: " + name);
    m_commands.emplace(std::move(name), std::move(spec));
}

bool Dispatcher::contains(std::string_view name) const { return m_commands.count(std::string(name)) != 0; }

std::string command_not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

namespace {

void answer(platform::CallReply& reply, Result<Json>&& result) {
    if (result) {
        reply.resolve(std::move(*result));
    } else {
        reply.reject(result.error());
    }
}

}  // namespace

void run_command(const CommandSpec& spec, Host& host, const platform::CommandCall& call) {
    try {
        ArgReader args(spec.name, call.args);
        if (spec.kind == CommandKind::deferred) {
            // The completion holds its own copy of the reply pointer, so it can still answer after
            // run_command has returned.
            spec.deferred(host, args, [reply = call.reply](Result<Json> result) { answer(*reply, std::move(result)); });
        } else {
            answer(*call.reply, spec.handler(host, args));
        }
    } catch (const std::exception& error) {
        // A throw from the argument reader or the body becomes a rejection carrying what().
        call.reply->reject(error.what());
    } catch (...) {
        call.reply->reject("erro interno");
    }
}

bool Dispatcher::dispatch(Host& host, platform::CommandCall call) const {
    auto it = m_commands.find(call.name);
    if (it == m_commands.end()) return false;
    const CommandSpec& spec = it->second;
    if (spec.kind == CommandKind::sync) {
        run_command(spec, host, call);
        return true;
    }
    // The task owns the call; nobody waits for it or cancels it.
    auto task = [&spec, &host, call = std::move(call)] { run_command(spec, host, call); };
    if (spec.kind == CommandKind::files) {
        host.executor.post_file_work(std::move(task));
    } else {
        host.executor.post(std::move(task));
    }
    return true;
}

}  // namespace orvalis
