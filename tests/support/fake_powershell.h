#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace orvalis::testing {

// A fake `powershell.exe` first on PATH for the test's lifetime (see fake_powershell.py).
class FakePowerShell {
public:
    explicit FakePowerShell(TempHome& home);

    // What it prints (error stream first) and its exit code.
    void answer(const std::string& out, const std::string& err = {}, int exit_code = 0);
    // Makes it start a grandchild and never end.
    void hang();
    // Makes it wait `pause` before it answers, noting in events() when each run starts
    // and ends.
    void delay(std::chrono::milliseconds pause);
    // Makes it close both streams after answering and only exit `pause` later.
    void linger(std::chrono::milliseconds pause);

    bool started() const;
    std::vector<std::string> arguments() const;
    // The script decoded from -EncodedCommand; nothing when it could not be decoded.
    std::optional<std::string> script() const;
    // What its standard input was connected to.
    std::string standard_input() const;
    // "start PID" and "end PID" lines of delayed runs, in the order they happened.
    std::vector<std::string> events() const;

    struct Hanging {
        pid_t child;
        pid_t group;
        pid_t grandchild;
    };
    std::optional<Hanging> hanging() const;

    std::filesystem::path folder;  // its instructions and records
    std::filesystem::path bin;     // holds powershell.exe
};

}  // namespace orvalis::testing
