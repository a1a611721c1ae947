/*
 * Registers two deferred dispatcher commands that check their arguments, fill a PowerShell script
 * template and run it through run_outlook_script, answering the script's output as a JSON string
 * value. Each handler reads every argument first and answers the reader's failure. Only then does
 * it check the texts, so a script is only built from values that passed. The executor that waits
 * for the child comes from the RunnerExecutor given at registration, or else from the host's
 * worker pool.
 */
#include "outlook/outlook_commands.h"

#include <algorithm>
#include <array>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <stdexcept>

#include "core/guarded.h"
#include "app/worker_pool.h"
#include "outlook/checks.h"
#include "outlook/powershell.h"
#include "outlook/scripts.h"

namespace orvalis::outlook {

namespace {

// Upper bounds passed to run_outlook_script; the sync gets twice the time of an action.
constexpr std::chrono::seconds sync_time_limit{120};
constexpr std::chrono::seconds action_time_limit{60};

constexpr std::string_view bad_range_text = "Intervalo de datas inválido";
constexpr std::string_view bad_action_text = "Ação inválida";
constexpr std::string_view bad_event_id_text = "Identificador de evento inválido";

// The only accepted values of "action"; any other text fails with bad_action_text before a script
// is built.
constexpr std::array<std::string_view, 4> actions = {"open", "accept", "decline", "tentative"};

// Default RunnerExecutor: throws std::logic_error when the host's executor is not a WorkerPool, so
// on such a host the failure appears only when a command runs, not at registration.
asio::any_io_executor worker_pool_executor(Host& host) {
    auto* pool = dynamic_cast<WorkerPool*>(&host.executor);
    if (pool == nullptr) throw std::logic_error("the Outlook commands need the worker pool");
    return pool->context().get_executor();
}

void run_script(const asio::any_io_executor& io, const std::string& script, std::chrono::seconds limit,
                Completion done) {
    run_outlook_script(io, script, limit, [done = std::move(done)](Result<std::string> output) {
        // The script's text becomes a JSON string, not parsed JSON; a failure from the run is
        // passed on unchanged.
        done(guarded([&]() -> Result<Json> {
            if (!output) return output.failure();
            return Json(std::move(*output));
        }));
    });
}

void outlook_sync(const RunnerExecutor& runner_executor, Host& host, ArgReader& args, Completion done) {
    const auto start = args.required<std::string>("start");
    const auto end = args.required<std::string>("end");
    const bool autostart = args.optional<bool>("autostart").value_or(false);
    // All arguments are read before failed() is asked, and nothing is checked or run once it
    // reports a failure.
    if (args.failed()) return done(args.failure());

    if (!is_iso_datetime_text(start) || !is_iso_datetime_text(end)) return done(fail(std::string(bad_range_text)));
    run_script(runner_executor(host), fill_sync_script(start, end, autostart), sync_time_limit, std::move(done));
}

void outlook_action(const RunnerExecutor& runner_executor, Host& host, ArgReader& args, Completion done) {
    const auto action = args.required<std::string>("action");
    const auto entry_id = args.required<std::string>("entryId");
    const std::string store_id = args.optional<std::string>("storeId").value_or("");
    const auto start = args.required<std::string>("start");
    const bool autostart = args.optional<bool>("autostart").value_or(false);
    if (args.failed()) return done(args.failure());

    if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
        return done(fail(std::string(bad_action_text)));
    }
    // The entry id must be non-empty; the store id is optional, and its empty default still goes
    // through is_hex_id with its own length limit.
    if (entry_id.empty() || !is_hex_id(entry_id, entry_id_max_length) || !is_hex_id(store_id, store_id_max_length) ||
        !is_iso_datetime_text(start)) {
        return done(fail(std::string(bad_event_id_text)));
    }
    run_script(runner_executor(host), fill_action_script(action, entry_id, store_id, start, autostart),
               action_time_limit, std::move(done));
}

}  // namespace

void register_outlook_commands(Dispatcher& dispatcher, RunnerExecutor runner_executor) {
    if (!runner_executor) runner_executor = worker_pool_executor;
    dispatcher.add({"outlook_sync", CommandKind::deferred, nullptr,
                    [runner_executor](Host& host, ArgReader& args, Completion done) {
                        outlook_sync(runner_executor, host, args, std::move(done));
                    }});
    dispatcher.add({"outlook_action", CommandKind::deferred, nullptr,
                    [runner_executor](Host& host, ArgReader& args, Completion done) {
                        outlook_action(runner_executor, host, args, std::move(done));
                    }});
}

}  // namespace orvalis::outlook
