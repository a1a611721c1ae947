#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace orvalis::platform {

// The current user's registry: a typed key/value store of our own, kept in one file in
// the program's configuration folder. Values of the Run key are also mirrored as XDG
// autostart entries, so that what is registered there really starts with the session.

enum class RegType { none, sz, expand_sz, multi_sz, dword, qword };

struct RegValue {
    RegType type = RegType::none;
    std::string text;                // sz, expand_sz
    std::vector<std::string> texts;  // multi_sz
    std::uint64_t number = 0;        // dword, qword

    static RegValue sz(std::string value);
    static RegValue expand_sz(std::string value);
    static RegValue multi_sz(std::vector<std::string> values);
    static RegValue dword(std::uint32_t value);
    static RegValue qword(std::uint64_t value);
};

enum class RegAccess { read, all };

// The key whose values start with the session.
inline constexpr std::string_view run_key_path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryKey {
public:
    // Opens the key, creating it when it is missing; full access.
    static Result<RegistryKey> create(std::string path);
    // Opens an existing key.
    static Result<RegistryKey> open(std::string path, RegAccess access);

    // Fails when the value does not exist.
    Result<RegValue> query(std::string_view name) const;
    // Replaces any value of that name.
    Status set(std::string_view name, const RegValue& value);
    // Fails when the value does not exist.
    Status remove(std::string_view name);

    // Deletes the key with all its sub-keys and values; fails when the key does not exist.
    static Status delete_tree(std::string_view path);

    const std::string& path() const { return m_path; }

private:
    RegistryKey(std::string path, RegAccess access) : m_path(std::move(path)), m_access(access) {}

    std::string m_path;
    RegAccess m_access;
};

// Where the store and the autostart entries live; for tests and diagnostics.
Result<std::filesystem::path> registry_file();
Result<std::filesystem::path> autostart_entry_file(std::string_view value_name);

// Exposed for tests: a Windows command line split into its arguments.
std::vector<std::string> split_command_line(std::string_view line);

}  // namespace orvalis::platform
