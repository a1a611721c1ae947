#pragma once

#include <string>
#include <vector>

namespace orvalis {

struct CommandLine {
    bool minimized = false;
    // Lets WebKitWebDriver drive the program (end-to-end tests).
    bool automation = false;
};

// Every argument, the program path included, is compared whole and with case.
CommandLine scan_command_line(const std::vector<std::string>& args);

}  // namespace orvalis
