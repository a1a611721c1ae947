#include "platform/desktop_entry.h"

namespace orvalis::platform {

std::string escape_entry_value(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Quoting of the Exec key: an argument with a reserved character is put in double
// quotes, inside which ", `, $ and \ take a backslash; a literal % is written %%.
// The value's own string escapes are applied on top when the entry is written.
std::string desktop_exec(const std::vector<std::string>& arguments) {
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string exec;
    for (const std::string& argument : arguments) {
        if (!exec.empty()) exec += ' ';
        std::string quoted;
        const bool needs_quotes = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
        if (needs_quotes) quoted += '"';
        for (char c : argument) {
            if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
            quoted += c;
            if (c == '%') quoted += '%';
        }
        if (needs_quotes) quoted += '"';
        exec += quoted;
    }
    return exec;
}

}  // namespace orvalis::platform
