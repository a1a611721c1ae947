#pragma once

#include <asio/any_io_executor.hpp>
#include <functional>

#include "app/dispatcher.h"

namespace orvalis::outlook {

// Where the PowerShell children are waited for.
using RunnerExecutor = std::function<asio::any_io_executor(Host& host)>;

// outlook_sync and outlook_action: deferred, each running one PowerShell child that is
// waited for on `runner_executor` (by default the host's worker pool itself), so that
// no worker is held meanwhile. They answer the script's JSON output as a text, unparsed;
// "NOTRUNNING" and the other outcomes of the scripts are successful answers whose JSON
// says ok false.
void register_outlook_commands(Dispatcher& dispatcher, RunnerExecutor runner_executor = {});

}  // namespace orvalis::outlook
