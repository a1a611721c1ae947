/*
 * Fills the PowerShell templates by plain text replacement of each placeholder, in the order each
 * function lists them.
 */
#include "outlook/scripts.h"

namespace orvalis::outlook {

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
    // The search resumes after the inserted value, so a value containing its own placeholder is
    // not replaced again: in "x__ID__y" with "a__ID__", the next search starts at the "y" and the
    // loop ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

std::string_view flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string fill_sync_script(std::string_view start, std::string_view end, bool autostart) {
    std::string script(sync_script_template());
    replace_all(script, "__START__", start);
    replace_all(script, "__END__", end);
    replace_all(script, "__AUTOSTART__", flag(autostart));
    return script;
}

std::string fill_action_script(std::string_view action, std::string_view entry_id, std::string_view store_id,
                               std::string_view start, bool autostart) {
    std::string script(action_script_template());
    replace_all(script, "__ACTION__", action);
    replace_all(script, "__ID__", entry_id);
    replace_all(script, "__STORE__", store_id);
    replace_all(script, "__START__", start);
    replace_all(script, "__AUTOSTART__", flag(autostart));
    return script;
}

}  // namespace orvalis::outlook
