/*
 * Creates a unique folder under the system temporary directory and points HOME, XDG_DATA_HOME and
 * XDG_CONFIG_HOME into it. set_env remembers each variable's value before its first change, so the
 * destructor can restore or unset it before deleting the tree. read_file and write_file are
 * whole-file binary helpers.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvalis::testing {

namespace fs = std::filesystem;

TempHome::TempHome() {
    std::string pattern = (fs::temp_directory_path() / "orvalis-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    data = root / "data";
    config = root / "config";
    set_env("HOME", root.string());
    set_env("XDG_DATA_HOME", data.string());
    set_env("XDG_CONFIG_HOME", config.string());
}

TempHome::~TempHome() {
    for (const auto& [name, value] : m_saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::error_code ignored;
    // Owner permissions are added back first, so a test that locked the root out does not stop
    // remove_all; errors are ignored.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

void TempHome::set_env(const std::string& name, std::optional<std::string> value) {
    // Only the first value is saved, so after several set_env calls the destructor restores the
    // value from before the first one.
    if (m_saved.count(name) == 0) {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

void TempHome::write_user_dirs(const std::string& content) {
    fs::create_directories(config);
    write_file(config / "user-dirs.dirs", content);
}

std::string read_file(const fs::path& path) {
    // A missing file reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace orvalis::testing
