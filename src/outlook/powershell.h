#pragma once

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace orvalis::outlook {

// UTF-8 text as UTF-16 code units, low byte first, characters beyond U+FFFF as
// surrogate pairs, no byte-order mark. Ill-formed input becomes U+FFFD.
std::vector<std::uint8_t> utf16le_bytes(std::string_view text);

// The form PowerShell takes after -EncodedCommand.
std::string encoded_command(std::string_view script);

using ScriptDone = std::function<void(Result<std::string>)>;

// Runs `script` in a hidden `powershell.exe` found on PATH and answers its standard
// output (decoded, leading byte-order marks and surrounding white space removed); with
// no output, fails with the first non-blank line of its error stream. The exit code is
// not looked at. Returns once the process has started; the wait happens on `io`, which
// calls `done` once, at the latest about `limit` later. Several runs may overlap.
void run_outlook_script(const asio::any_io_executor& io, const std::string& script, std::chrono::milliseconds limit,
                        ScriptDone done);

}  // namespace orvalis::outlook
