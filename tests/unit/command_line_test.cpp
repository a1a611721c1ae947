/*
 * Tests scan_command_line, which sets minimized and automation only for arguments equal to
 * "--minimized" or "--automation" exactly, in any position including the program path.
 */
#include <gtest/gtest.h>

#include "main/command_line.h"

namespace orvalis {
namespace {

struct ScanCase {
    const char* name;
    std::vector<std::string> args;
    bool minimized;
};

// Case, hyphen count, an appended value and trailing space all defeat the match. A repeated switch
// still counts once.
TEST(ScanCommandLine, MatchesTheSwitchWholeAndWithCase) {
    const ScanCase cases[] = {
        {"no arguments", {"orvalisapp"}, false},
        {"switch after the program", {"orvalisapp", "--minimized"}, true},
        {"switch among others", {"orvalisapp", "--foo", "--minimized", "bar"}, true},
        {"capitals", {"orvalisapp", "--MINIMIZED"}, false},
        {"mixed case", {"orvalisapp", "--Minimized"}, false},
        {"single hyphen", {"orvalisapp", "-minimized"}, false},
        {"value appended", {"orvalisapp", "--minimized=true"}, false},
        {"trailing space", {"orvalisapp", "--minimized "}, false},
        {"as the program path", {"--minimized"}, true},
        {"twice", {"orvalisapp", "--minimized", "--minimized"}, true},
    };
    for (const auto& c : cases) {
        // The case name is streamed so a failing row names itself.
        EXPECT_EQ(scan_command_line(c.args).minimized, c.minimized) << c.name;
    }
}

TEST(ScanCommandLine, AutomationIsItsOwnSwitch) {
    // Each switch sets only its own flag.
    EXPECT_TRUE(scan_command_line({"orvalisapp", "--automation"}).automation);
    EXPECT_FALSE(scan_command_line({"orvalisapp", "--automation"}).minimized);
    EXPECT_FALSE(scan_command_line({"orvalisapp", "--minimized"}).automation);
}

}  // namespace
}  // namespace orvalis
