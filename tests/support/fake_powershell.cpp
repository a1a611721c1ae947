/*
 * Sets up and reads back the fake PowerShell. The constructor copies a script kept next to this
 * source file into a bin folder as powershell.exe, puts that folder first on PATH and names a
 * separate instruction folder in FAKE_POWERSHELL_DIR. Instruction methods write files into that
 * folder before the program runs, and the readers parse the files found there afterwards.
 */
#include "support/fake_powershell.h"

#include <cstdlib>
#include <sstream>

namespace orvalis::testing {

namespace fs = std::filesystem;

namespace {

// The script is found through __FILE__, the path of this source file as the compiler saw it.
const fs::path script_source = fs::path(__FILE__).parent_path() / "fake_powershell.py";

}  // namespace

FakePowerShell::FakePowerShell(TempHome& home) : folder(home.root / "powershell"), bin(home.root / "bin") {
    fs::create_directories(folder);
    fs::create_directories(bin);
    fs::copy_file(script_source, bin / "powershell.exe", fs::copy_options::overwrite_existing);
    // The copy needs execute permission so a PATH lookup can run it; overwrite_existing lets a
    // second instance replace it.
    fs::permissions(bin / "powershell.exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const char* path = std::getenv("PATH");
    // bin is prepended with a colon; when PATH is unset, PATH becomes bin alone.
    home.set_env("PATH", bin.string() + (path ? ":" + std::string(path) : std::string()));
    home.set_env("FAKE_POWERSHELL_DIR", folder.string());
}

void FakePowerShell::answer(const std::string& out, const std::string& err, int exit_code) {
    write_file(folder / "stdout", out);
    write_file(folder / "stderr", err);
    // The exit code is written as decimal text in its own file.
    write_file(folder / "exit", std::to_string(exit_code));
}

void FakePowerShell::hang() { write_file(folder / "hang", ""); }

void FakePowerShell::delay(std::chrono::milliseconds pause) {
    write_file(folder / "delay", std::to_string(pause.count()));
}

void FakePowerShell::linger(std::chrono::milliseconds pause) {
    write_file(folder / "linger", std::to_string(pause.count()));
}

// The argv file's presence is taken as the sign that a run has begun.
bool FakePowerShell::started() const { return fs::exists(folder / "argv"); }

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops the newlines and still counts a last line without one; empty text gives an
    // empty list.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> FakePowerShell::arguments() const { return lines_of(read_file(folder / "argv")); }

std::vector<std::string> FakePowerShell::events() const { return lines_of(read_file(folder / "events")); }

std::optional<std::string> FakePowerShell::script() const {
    if (!fs::exists(folder / "script")) return std::nullopt;
    return read_file(folder / "script");
}

std::string FakePowerShell::standard_input() const { return read_file(folder / "stdin"); }

std::optional<FakePowerShell::Hanging> FakePowerShell::hanging() const {
    if (!fs::exists(folder / "pids")) return std::nullopt;
    std::istringstream text(read_file(folder / "pids"));
    Hanging pids{};
    // Reads three whitespace-separated numbers in child, group, grandchild order; Hanging{} starts
    // all three at zero.
    text >> pids.child >> pids.group >> pids.grandchild;
    return pids;
}

}  // namespace orvalis::testing
