/*
 * Runs the startup work once the windows exist. It copies a former installation's files into a
 * data folder not yet in use, turns a former autostart registry value into the current entry,
 * registers the notification identity and builds the tray icon. Unless the program starts
 * minimized, a delayed task shows the main window if it is still hidden. The copying uses POSIX
 * calls so that links are not followed and no existing name is overwritten.
 */
#include "main/setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/app_config.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "storage/store_files.h"
#include "system/autostart.h"
#include "system/toast.h"
#include "tray/tray.h"

namespace orvalis {

namespace fs = std::filesystem;

namespace {

// An entry of that name exists, of whatever kind; links are not followed.
bool entry_exists(const fs::path& path) {
    // lstat does not follow links, so a dangling link still counts as an entry.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Only A to Z are folded: "AB" equals "ab", but bytes outside ASCII must match exactly, and
// strings of different lengths never match.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A write may take fewer bytes than asked; the loop moves past them and retries after EINTR, and
// fails on any other error.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies a regular file to a name that must not exist yet. A copy that fails half-way
// is removed, so no truncated document is left in the data folder.
bool copy_to_new_file(const fs::path& from, const fs::path& to) {
    // O_NOFOLLOW makes opening a link fail, and fstat on the open descriptor checks the very file
    // that will be read.
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL fails when the name exists in any form, so nothing is overwritten; the new file is
    // readable by its owner only.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool copied = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of zero bytes is the end of the file and the copy succeeds; a negative one fails
        // it.
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (!write_all(out, buffer, static_cast<std::size_t>(got))) {
            copied = false;
            break;
        }
    }
    if (::close(out) != 0) copied = false;
    ::close(in);
    if (!copied) ::unlink(to.c_str());
    return copied;
}

bool holds_text(const platform::RegValue& value) {
    return value.type == platform::RegType::sz || value.type == platform::RegType::expand_sz ||
           value.type == platform::RegType::multi_sz;
}

}  // namespace

void migrate_legacy_data() {
    auto data = storage::data_dir_path();
    if (!data || !data->has_parent_path()) return;
    const fs::path former = data->parent_path() / legacy_data_folder;
    std::error_code error;
    if (!fs::is_directory(former, error)) return;
    // A data folder with settings is in use already.
    if (entry_exists(*data / "settings.json")) return;
    if (!platform::create_folders(*data, 0700)) return;

    fs::directory_iterator listing(former, error);
    if (error) return;
    // A listing error ends the migration, and files already copied stay in place.
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        if (error) return;
        const fs::directory_entry& entry = *listing;
        std::error_code unreadable;
        const fs::file_status status = entry.symlink_status(unreadable);
        // Links, folders and entries whose status cannot be read are skipped.
        if (unreadable || !fs::is_regular_file(status)) continue;
        const std::string name = entry.path().filename().string();
        if (equals_ignoring_ascii_case(name, legacy_icon_file)) continue;
        const fs::path target = *data / name;
        // A file already present in the data folder is kept; a failed copy is ignored and the next
        // entry is tried.
        if (entry_exists(target)) continue;
        (void)copy_to_new_file(entry.path(), target);
    }
}

void migrate_legacy_autostart() {
    auto key = platform::RegistryKey::open(std::string(platform::run_key_path), platform::RegAccess::all);
    if (!key) return;
    auto value = key->query(legacy_autostart_value);
    // Only a value of a text type is moved; the removal's result is not checked, so the current
    // entry is written even if the removal fails.
    if (!value || !holds_text(*value)) return;
    (void)key->remove(legacy_autostart_value);
    (void)system::write_autostart_entry(true);
}

void show_main_fallback(platform::Desktop& desktop) {
    const auto label = config::main_label;
    if (desktop.has_window(label) && !desktop.is_window_visible(label)) (void)desktop.show_window(label);
}

Status setup_app(Host& host, bool start_minimized) {
    migrate_legacy_data();
    migrate_legacy_autostart();
    system::register_toast_app_id(system::write_toast_icon());
    if (Status built = tray::build_tray(host); !built) return fail("Failed to setup app: " + built.error());
    if (!start_minimized) {
        // The delayed task holds the desktop by reference, so the desktop must outlive the delay.
        platform::Desktop& desktop = host.desktop;
        (void)host.executor.start_delayed(main_fallback_delay, [&desktop] { show_main_fallback(desktop); });
    }
    return {};
}

}  // namespace orvalis
