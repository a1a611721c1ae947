/*
 * Sets a flag for each argument that matches a known switch exactly; other arguments, repeats and
 * order change nothing.
 */
#include "main/command_line.h"

namespace orvalis {

CommandLine scan_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    for (const std::string& arg : args) {
        if (arg == "--minimized") line.minimized = true;
        if (arg == "--automation") line.automation = true;
    }
    return line;
}

}  // namespace orvalis
