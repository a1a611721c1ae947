#include "system/autostart.h"

#include "platform/shell.h"

namespace orvalis::system {

std::string autostart_command(const std::filesystem::path& executable) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "…" + std::string&&.
    std::string command = "\"";
    command += executable.string();
    command += "\" --minimized";
    return command;
}

Result<platform::RegistryKey> open_autostart_key(platform::RegAccess access) {
    if (access == platform::RegAccess::all) return platform::RegistryKey::create(std::string(platform::run_key_path));
    return platform::RegistryKey::open(std::string(platform::run_key_path), access);
}

Status write_autostart_entry(bool enabled) {
    auto key = open_autostart_key(platform::RegAccess::all);
    if (!key) return key.failure();
    if (!enabled) {
        (void)key->remove(autostart_value_name);
        return {};
    }
    auto executable = platform::current_executable();
    if (!executable) return executable.failure();
    return key->set(autostart_value_name, platform::RegValue::sz(autostart_command(*executable)));
}

bool get_autostart() {
    auto key = open_autostart_key(platform::RegAccess::read);
    if (!key) return false;
    auto value = key->query(autostart_value_name);
    if (!value) return false;
    // The text is not compared with this program's path: an entry written by a copy in
    // another folder still counts as on.
    return value->type == platform::RegType::sz || value->type == platform::RegType::expand_sz ||
           value->type == platform::RegType::multi_sz;
}

}  // namespace orvalis::system
