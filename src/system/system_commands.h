#pragma once

#include <string_view>

#include "core/result.h"
#include "app/dispatcher.h"
#include "platform/desktop.h"

namespace orvalis::system {

// The file shown selected in the file manager: double quotes removed, the path
// otherwise passed on as one argument, unchecked, and not waited for.
Status reveal_path(platform::Desktop& desktop, std::string_view path);

// export_file (asynchronous); open_link, reveal_path, set_autostart, get_autostart and
// set_window_theme (on the main thread).
void register_system_commands(Dispatcher& dispatcher);

}  // namespace orvalis::system
