#include "platform/known_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/os_error.h"

namespace orvalis::platform {

namespace fs = std::filesystem;

namespace {

Failure unknown_path() { return fail(std::string(unknown_path_text)); }

// Only absolute values count: the base directory rules ignore relative ones.
std::optional<fs::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> home() {
    if (auto from_env = absolute_env("HOME")) return from_env;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    return std::nullopt;
}

std::optional<fs::path> base_dir(const char* variable, const char* fallback_under_home) {
    if (auto from_env = absolute_env(variable)) return from_env;
    auto user_home = home();
    if (!user_home) return std::nullopt;
    return *user_home / fallback_under_home;
}

// One entry of user-dirs.dirs: XDG_NAME_DIR="$HOME/sub" or XDG_NAME_DIR="/absolute".
// The last entry of a name wins, as in GLib's reader. Our own reader rather than
// g_get_user_special_dir, whose rules differ: GLib reads $HOME, $XDG_CONFIG_HOME and the
// file once per process (its reload keeps entries since removed), keeps the backslash
// escapes xdg-user-dirs writes, and takes "$HOMEWORK" as $HOME/WORK.
std::optional<fs::path> user_dir(std::string_view key) {
    auto config = base_dir("XDG_CONFIG_HOME", ".config");
    if (!config) return std::nullopt;
    std::ifstream file(*config / "user-dirs.dirs");
    if (!file) return std::nullopt;
    std::optional<fs::path> found;
    std::string line;
    while (std::getline(file, line)) {
        std::string_view rest(line);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.substr(0, key.size()) != key) continue;
        rest.remove_prefix(key.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.empty() || rest.front() != '=') continue;
        rest.remove_prefix(1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.empty() || rest.front() != '"') continue;
        rest.remove_prefix(1);

        bool relative_to_home = false;
        if (rest.substr(0, 5) == "$HOME") {
            relative_to_home = true;
            rest.remove_prefix(5);
            if (!rest.empty() && rest.front() != '/' && rest.front() != '"') continue;
        } else if (rest.empty() || rest.front() != '/') {
            continue;
        }
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '"') {
                closed = true;
                break;
            }
            if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
            value += rest[i];
        }
        if (!closed) continue;
        if (relative_to_home) {
            auto user_home = home();
            if (!user_home) continue;
            while (!value.empty() && value.front() == '/') value.erase(0, 1);
            found = value.empty() ? *user_home : *user_home / value;
        } else {
            found = fs::path(value);
        }
    }
    return found;
}

// A folder of the user dirs; without a usable entry (a system without xdg-user-dirs)
// the one every Windows user has, $HOME/<name>, as browsers on Linux resolve it, made
// when absent.
std::optional<fs::path> user_folder(std::string_view key, const char* name_under_home) {
    if (auto entry = user_dir(key)) return entry;
    auto user_home = home();
    if (!user_home) return std::nullopt;
    fs::path folder = *user_home / name_under_home;
    if (!create_folders(folder, 0755)) return std::nullopt;
    return folder;
}

}  // namespace

Result<fs::path> known_folder(KnownFolder folder) {
    std::optional<fs::path> path;
    switch (folder) {
    case KnownFolder::data:
        path = base_dir("XDG_DATA_HOME", ".local/share");
        break;
    case KnownFolder::config:
        path = base_dir("XDG_CONFIG_HOME", ".config");
        break;
    case KnownFolder::downloads:
        path = user_folder("XDG_DOWNLOAD_DIR", "Downloads");
        break;
    case KnownFolder::documents:
        path = user_folder("XDG_DOCUMENTS_DIR", "Documents");
        break;
    }
    if (!path) return unknown_path();
    return *path;
}

Status create_folders(const fs::path& folder, unsigned mode) {
    std::vector<fs::path> parts;
    for (const fs::path& part : folder) {
        if (!part.empty()) parts.push_back(part);
    }
    fs::path partial;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        partial /= parts[i];
        if (parts[i] == "/") continue;
        struct stat info {};
        if (::stat(partial.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) continue;
            // As mkdir would answer: the folder's own name taken, or a file on the way.
            return fail(os_error_text(i + 1 == parts.size() ? EEXIST : ENOTDIR));
        }
        if (::mkdir(partial.c_str(), static_cast<mode_t>(mode)) == 0) continue;
        const int error = errno;
        // Another process may have made it in between.
        if (error == EEXIST && ::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
        return fail(os_error_text(error));
    }
    return {};
}

}  // namespace orvalis::platform
