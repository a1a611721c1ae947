/*
 * Backs the three storage commands. A name is validated and joined to the data folder, which is
 * created when missing, and the document there is read whole or replaced through write_atomic.
 * Reading answers the text, or JSON null for a missing file. Writing answers null, and data_dir
 * answers the folder's path.
 */
#include "storage/store_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "platform/os_error.h"
#include "platform/read_file.h"
#include "storage/store_files.h"
#include "core/utf8.h"

namespace orvalis::storage {

namespace fs = std::filesystem;

namespace {

Failure os_failure(int error) { return fail(platform::os_error_text(error)); }

// The whole file as UTF-8 text; nothing when it does not exist.
Result<std::optional<std::string>> read_text_file(const fs::path& path) {
    auto text = platform::read_whole_file(path);
    if (!text) return text.failure();
    // Bytes that are not valid UTF-8 fail with the system's text for EILSEQ instead of reaching a
    // JSON string.
    if (*text && !is_valid_utf8(**text)) return os_failure(EILSEQ);
    return text;
}

// The name is checked before the folder is made, so a refused name creates nothing.
Result<fs::path> store_path(const std::string& name) {
    auto valid = validate_file_name(name);
    if (!valid) return valid.failure();
    auto folder = ensure_data_dir();
    if (!folder) return folder.failure();
    return *folder / *valid;
}

Result<Json> store_read(Host&, ArgReader& args) {
    const auto name = args.required<std::string>("name");
    if (args.failed()) return args.failure();
    auto path = store_path(name);
    if (!path) return path.failure();
    auto text = read_text_file(*path);
    if (!text) return text.failure();
    // Null keeps a missing document apart from an empty one, which answers "".
    if (!*text) return Json(nullptr);
    return Json(std::move(**text));
}

Result<Json> store_write(Host&, ArgReader& args) {
    const auto name = args.required<std::string>("name");
    const auto content = args.required<std::string>("content");
    // Both arguments are read before the check, so the reader may hold a failure for either one.
    if (args.failed()) return args.failure();
    auto path = store_path(name);
    if (!path) return path.failure();
    if (Status written = write_atomic(*path, content); !written) return fail(written.error());
    return Json(nullptr);
}

Result<Json> data_dir(Host&, ArgReader& args) {
    // No argument is read, but a failure already held by the reader is still answered.
    if (args.failed()) return args.failure();
    auto folder = ensure_data_dir();
    if (!folder) return folder.failure();
    return Json(path_text(*folder));
}

}  // namespace

void register_storage_commands(Dispatcher& dispatcher) {
    dispatcher.add({"store_read", CommandKind::async, store_read});
    dispatcher.add({"store_write", CommandKind::async, store_write});
    dispatcher.add({"data_dir", CommandKind::async, data_dir});
}

}  // namespace orvalis::storage
