/*
 * Writes an exported document under a cleaned-up name into Downloads, or into Documents when
 * Downloads cannot be found. sanitize_export_name settles the name, and wants_byte_order_mark
 * decides whether a UTF-8 byte order mark precedes the content. write_file then overwrites any
 * file of that name in place, and the caller gets the full path written.
 */
#include "system/export_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/known_folders.h"
#include "platform/os_error.h"
#include "core/utf8.h"
#include "system/unicode_alnum.h"

namespace orvalis::system {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

Failure os_failure(int error) { return fail(platform::os_error_text(error)); }

Status write_file(const fs::path& path, std::string_view bytes) {
    // Replaces a file of that name without asking. A name that is empty, "." or ".."
    // names the folder or its parent, which the system refuses to open for writing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return os_failure(errno);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            // errno is saved first because close may change it.
            const int error = errno;
            ::close(fd);
            return os_failure(error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0) return os_failure(errno);
    return {};
}

}  // namespace

std::string sanitize_export_name(std::string_view file_name) {
    std::string out;
    out.reserve(file_name.size());
    for (std::size_t i = 0; i < file_name.size();) {
        // Each step spans one code point or one bad sequence. A bad sequence becomes a single "_"
        // whatever its length, so "a/b:c.csv" gives "a_b_c.csv".
        const Utf8Step step = decode_utf8(file_name, i);
        const char32_t c = step.code_point;
        const bool keep = step.valid && (is_alphanumeric(c) || c == U' ' || c == U'-' || c == U'.' || c == U'_');
        if (keep) {
            out.append(file_name.substr(i, step.length));
        } else {
            out += '_';
        }
        i += step.length;
    }
    return out;
}

bool wants_byte_order_mark(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot at 0 only starts the name, so ".csv" has no extension. The match is case-sensitive:
    // "t.CSV" gets no mark.
    if (dot == std::string_view::npos || dot == 0) return false;
    return name.substr(dot + 1) == "csv";
}

Result<std::string> export_file(std::string_view file_name, std::string_view content) {
    const std::string name = sanitize_export_name(file_name);
    auto folder = platform::known_folder(platform::KnownFolder::downloads);
    // Documents is tried only when the Downloads lookup fails, not when Downloads cannot be
    // created.
    if (!folder) folder = platform::known_folder(platform::KnownFolder::documents);
    if (!folder) return folder.failure();
    // This 0777 and the 0666 in write_file are both reduced by the process umask.
    if (Status made = platform::create_folders(*folder, 0777); !made) return fail(made.error());

    std::string bytes;
    if (wants_byte_order_mark(name)) bytes = byte_order_mark;
    bytes += content;
    const fs::path path = *folder / name;
    if (Status written = write_file(path, bytes); !written) return fail(written.error());
    return path_text(path);
}

}  // namespace orvalis::system
