#pragma once

#include <string>
#include <string_view>

namespace orvalis::outlook {

// The two fixed PowerShell scripts. Each placeholder stands inside a single-quoted
// string, so only values that passed the checks may replace it.
std::string_view sync_script_template();
std::string_view action_script_template();

// Every occurrence of each placeholder replaced, in this order: "__START__", "__END__",
// "__AUTOSTART__" ("1" or "0").
std::string fill_sync_script(std::string_view start, std::string_view end, bool autostart);

// In this order: "__ACTION__", "__ID__", "__STORE__", "__START__", "__AUTOSTART__".
std::string fill_action_script(std::string_view action, std::string_view entry_id, std::string_view store_id,
                               std::string_view start, bool autostart);

}  // namespace orvalis::outlook
