/*
 * Runs a PowerShell script as a captured child and turns what it left behind into a text answer or
 * a failure. The script is passed after -EncodedCommand: its UTF-8 text is decoded, written as
 * UTF-16LE code units, and those bytes are base64-encoded. When the child is done, script_answer
 * maps a start failure, a read failure or a time-out to fixed texts. Otherwise it prefers
 * non-empty standard output and falls back to the first non-blank line of the error stream.
 */
#include "outlook/powershell.h"

#include "core/guarded.h"
#include "outlook/child_process.h"
#include "core/base64.h"
#include "core/utf8.h"
#include "system/links.h"

namespace orvalis::outlook {

namespace {

constexpr const char* powershell_program = "powershell.exe";

constexpr std::string_view start_failure_prefix = "Não foi possível executar o PowerShell: ";
constexpr std::string_view timed_out_text =
    "O Outlook não respondeu. Confirme que tem uma conta configurada e que não há janelas do Outlook à "
    "espera de resposta.";
constexpr std::string_view unavailable_prefix = "Outlook indisponível: ";
constexpr std::string_view no_answer_text = "sem resposta";
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// One UTF-16 code unit, low byte first; callers pass values below 0x10000.
void put_unit(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Lines may end in \r\n; for "\r\n  \nboom\r\n" the answer is "boom", and text holding only blank
// lines gives an empty string.
std::string first_non_blank_line(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view trimmed = system::trim_white_space(line);
        if (!trimmed.empty()) return std::string(trimmed);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return {};
}

Result<std::string> script_answer(const ChildRun& run) {
    switch (run.outcome) {
        case ChildRun::Outcome::not_started:
        case ChildRun::Outcome::failed:
            return fail(std::string(start_failure_prefix) + run.error);
        case ChildRun::Outcome::timed_out:
            return fail(std::string(timed_out_text));
        case ChildRun::Outcome::exited:
            break;
    }

    const std::string out = to_valid_utf8(run.out);
    std::string_view answer = out;
    while (answer.starts_with(byte_order_mark)) answer.remove_prefix(byte_order_mark.size());
    answer = system::trim_white_space(answer);
    if (!answer.empty()) return std::string(answer);

    // The error stream is only read when standard output held nothing but marks and white space.
    std::string line = first_non_blank_line(to_valid_utf8(run.err));
    if (line.empty()) line = no_answer_text;
    return fail(std::string(unavailable_prefix) + line);
}

}  // namespace

std::vector<std::uint8_t> utf16le_bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    // Each UTF-8 byte yields at most two output bytes, so this reservation is never exceeded.
    out.reserve(text.size() * 2);
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Step step = decode_utf8(text, offset);
        offset += step.length;
        const std::uint32_t c = step.code_point;
        if (c < 0x10000) {
            put_unit(out, c);
        } else {
            // Example: U+1F600 minus 0x10000 is 0xF600, giving the high unit 0xD800+0x3D = 0xD83D
            // and the low unit 0xDC00+0x200 = 0xDE00.
            put_unit(out, 0xD800 + ((c - 0x10000) >> 10));
            put_unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string encoded_command(std::string_view script) { return base64_encode(utf16le_bytes(script)); }

void run_outlook_script(const asio::any_io_executor& io, const std::string& script, std::chrono::milliseconds limit,
                        ScriptDone done) {
    // On Windows the child is also started with CREATE_NO_WINDOW; here there is no
    // console window to hide.
    run_captured(io, powershell_program,
                 {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-STA", "-EncodedCommand",
                  encoded_command(script)},
                 limit, [done = std::move(done)](ChildRun run) {
                     done(guarded([&]() -> Result<std::string> { return script_answer(run); }));
                 });
}

}  // namespace orvalis::outlook
