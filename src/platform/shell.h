#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"

namespace orvalis::platform {

// The full path of the running program.
Result<std::filesystem::path> current_executable();

// Starts the program of that name, found on PATH, with no arguments and never through
// a shell; it is not waited for. Fails with the system's text when it cannot start.
Status start_program(const std::string& name);

// Asks the file manager (org.freedesktop.FileManager1.ShowItems on the session bus) to
// show `path` selected, and opens its folder instead when no file manager answers.
// Returns at once: the request completes on the thread-default main context, so the
// caller's main loop is never blocked. Fails only when the path cannot be named as a URI.
Status reveal_in_file_manager(const std::string& path);

}  // namespace orvalis::platform
