/*
 * Keeps a Windows-style registry in one JSON file under the config folder: the top-level object
 * maps key paths to objects of named values, each stored as a type name and its data. Every
 * RegistryKey call takes store_mutex, loads the whole file, changes it and writes it back through
 * a temporary file and rename, so calls within this process never interleave. A key handle holds
 * only its path and access. Writes and removals under run_key_path are mirrored to desktop
 * autostart entries, whose Exec lines come from split_command_line.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "core/json.h"
#include "platform/desktop_entry.h"
#include "platform/known_folders.h"
#include "platform/os_error.h"
#include "platform/read_file.h"

namespace orvalis::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view app_folder = "pt.orvalis.desktop";
// The system's own words for a store it cannot read.
constexpr std::string_view corrupt_text = "The configuration registry database is corrupt.";

// Every read-modify-write of the store file runs under this lock.
std::mutex& store_mutex() {
    // A function-local static is constructed on first use, whatever the order of static
    // initialization.
    static std::mutex mutex;
    return mutex;
}

Failure os_failure(int error) { return fail(os_error_text(error)); }

const char* type_name(RegType type) {
    switch (type) {
    case RegType::sz:
        return "REG_SZ";
    case RegType::expand_sz:
        return "REG_EXPAND_SZ";
    case RegType::multi_sz:
        return "REG_MULTI_SZ";
    case RegType::dword:
        return "REG_DWORD";
    case RegType::qword:
        return "REG_QWORD";
    case RegType::none:
        break;
    }
    // RegType::none, and any value outside the listed ones, is written as REG_NONE.
    return "REG_NONE";
}

Json to_json(const RegValue& value) {
    Json data;
    switch (value.type) {
    case RegType::sz:
    case RegType::expand_sz:
        data = value.text;
        break;
    case RegType::multi_sz:
        data = value.texts;
        break;
    case RegType::dword:
    case RegType::qword:
        // Both widths store number; a dword stays within 32 bits only because its factory takes a
        // std::uint32_t.
        data = value.number;
        break;
    // data stays null, giving {"type": "REG_NONE", "data": null}.
    case RegType::none:
        break;
    }
    return Json{{"type", type_name(value.type)}, {"data", data}};
}

// A value of a type this program does not know, or whose data does not fit its type,
// reads as REG_NONE.
RegValue from_json(const Json& entry) {
    RegValue value;
    // Anything that is not an object, or lacks a string type, reads as a default RegValue.
    if (!entry.is_object()) return value;
    const Json type = entry.value("type", Json());
    const Json data = entry.value("data", Json());
    if (!type.is_string()) return value;
    const std::string name = type.get<std::string>();
    if ((name == "REG_SZ" || name == "REG_EXPAND_SZ") && data.is_string()) {
        value.type = name == "REG_SZ" ? RegType::sz : RegType::expand_sz;
        value.text = data.get<std::string>();
    } else if (name == "REG_MULTI_SZ" && data.is_array()) {
        for (const Json& item : data) {
            // A single non-string element rejects the whole list, not only that element.
            if (!item.is_string()) return RegValue{};
            value.texts.push_back(item.get<std::string>());
        }
        value.type = RegType::multi_sz;
    } else if (name == "REG_DWORD" && data.is_number_unsigned() && data.get<std::uint64_t>() <= 0xFFFFFFFFu) {
        value.type = RegType::dword;
        value.number = data.get<std::uint64_t>();
    } else if (name == "REG_QWORD" && data.is_number_unsigned()) {
        value.type = RegType::qword;
        value.number = data.get<std::uint64_t>();
    }
    return value;
}

Status write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        // write may store only part of the text; the loop resumes after what was written, and
        // EINTR retries.
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Replaces `target` through a temporary file that reaches the disk before the rename.
Status replace_file(const fs::path& target, std::string_view content) {
    // The temporary sits beside the target, so the rename stays on one file system and replaces
    // the target in one step.
    const fs::path temporary = target.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return os_failure(errno);
    Status written = write_all(fd, content);
    // Syncing before the rename keeps a crash from leaving the new name on an empty or partial
    // file.
    if (written && ::fsync(fd) != 0) written = os_failure(errno);
    // A close error is reported only when nothing failed before it, so the first error wins.
    if (::close(fd) != 0 && written) written = os_failure(errno);
    if (!written) return written;
    if (::rename(temporary.c_str(), target.c_str()) != 0) return os_failure(errno);
    // Syncing the folder makes the rename itself durable; its errors are ignored because the new
    // content is already in place.
    const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return {};
}

Result<Json> load_store() {
    auto file = registry_file();
    if (!file) return file.failure();
    auto read = read_whole_file(*file);
    if (!read) return read.failure();
    // A missing file reads as an empty store, so the first create can start from nothing.
    if (!*read) return Json::object();
    const std::string& text = **read;
    // With exceptions off, bad text gives a discarded value instead of throwing.
    Json store = Json::parse(text, nullptr, false);
    if (store.is_discarded() || !store.is_object()) return fail(std::string(corrupt_text));
    // Each key must map to an object, so the callers can index values without further checks.
    for (const auto& [key, values] : store.items()) {
        if (!values.is_object()) return fail(std::string(corrupt_text));
    }
    return store;
}

Status save_store(const Json& store) {
    auto file = registry_file();
    if (!file) return file.failure();
    if (Status made = create_folders(file->parent_path(), 0700); !made) return made;
    std::string text;
    try {
        // An indent of 2 and a final newline keep the file readable by hand.
        text = store.dump(2) + "\n";
    } catch (const Json::exception&) {
        // Texts that are not valid UTF-8 cannot be stored.
        return os_failure(EILSEQ);
    }
    return replace_file(*file, text);
}

// Value names become file names: letters, digits, "_", "-" and inner dots stay, every
// other byte is written as %XX, so no name can leave the autostart folder.
std::string entry_file_name(std::string_view name) {
    // Examples: "My App" becomes "My%20App.desktop", "a/b" becomes "a%2Fb.desktop", and a leading
    // dot is escaped, so ".." becomes "%2E..desktop" and no entry is hidden.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || (c == '.' && i != 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out + ".desktop";
}

// Keeps the session's autostart entry in step with one value of the Run key. Only
// REG_SZ values are command lines the session can start; anything else has no entry.
Status mirror_run_value(std::string_view name, const RegValue* value) {
    // An empty name would give the file ".desktop", so empty names get no entry.
    if (name.empty()) return {};
    auto entry = autostart_entry_file(name);
    if (!entry) return entry.failure();
    if (!value || value->type != RegType::sz) {
        // A removed or non-REG_SZ value deletes the entry; an entry that is already gone is fine.
        if (::unlink(entry->c_str()) != 0 && errno != ENOENT) return os_failure(errno);
        return {};
    }
    if (Status made = create_folders(entry->parent_path(), 0700); !made) return made;
    // The value's text is split by the Windows rules of split_command_line and passed to
    // desktop_exec, and both fields go through escape_entry_value.
    const std::string content = "[Desktop Entry]\nType=Application\nName=" + escape_entry_value(name) +
                                "\nExec=" + escape_entry_value(desktop_exec(split_command_line(value->text))) + "\n";
    return replace_file(*entry, content);
}

}  // namespace

RegValue RegValue::sz(std::string value) {
    RegValue v;
    v.type = RegType::sz;
    v.text = std::move(value);
    return v;
}

RegValue RegValue::expand_sz(std::string value) {
    RegValue v;
    v.type = RegType::expand_sz;
    v.text = std::move(value);
    return v;
}

RegValue RegValue::multi_sz(std::vector<std::string> values) {
    RegValue v;
    v.type = RegType::multi_sz;
    v.texts = std::move(values);
    return v;
}

RegValue RegValue::dword(std::uint32_t value) {
    RegValue v;
    v.type = RegType::dword;
    v.number = value;
    return v;
}

RegValue RegValue::qword(std::uint64_t value) {
    RegValue v;
    v.type = RegType::qword;
    v.number = value;
    return v;
}

Result<fs::path> registry_file() {
    auto config = known_folder(KnownFolder::config);
    if (!config) return config.failure();
    return *config / app_folder / "registry.json";
}

Result<fs::path> autostart_entry_file(std::string_view value_name) {
    auto config = known_folder(KnownFolder::config);
    if (!config) return config.failure();
    return *config / "autostart" / entry_file_name(value_name);
}

Result<RegistryKey> RegistryKey::create(std::string path) {
    std::lock_guard guard(store_mutex());
    auto store = load_store();
    if (!store) return store.failure();
    // An existing key leaves the file untouched; create always grants full access.
    if (!store->contains(path)) {
        (*store)[path] = Json::object();
        if (Status saved = save_store(*store); !saved) return fail(saved.error());
    }
    return RegistryKey(std::move(path), RegAccess::all);
}

Result<RegistryKey> RegistryKey::open(std::string path, RegAccess access) {
    std::lock_guard guard(store_mutex());
    auto store = load_store();
    if (!store) return store.failure();
    // open only checks that the key exists; the requested access is enforced later, by set and
    // remove.
    if (!store->contains(path)) return os_failure(ENOENT);
    return RegistryKey(std::move(path), access);
}

Result<RegValue> RegistryKey::query(std::string_view name) const {
    std::lock_guard guard(store_mutex());
    auto store = load_store();
    if (!store) return store.failure();
    // A key deleted by delete_tree after it was opened answers ENOENT here.
    auto key = store->find(m_path);
    if (key == store->end()) return os_failure(ENOENT);
    auto value = key->find(std::string(name));
    if (value == key->end()) return os_failure(ENOENT);
    return from_json(*value);
}

Status RegistryKey::set(std::string_view name, const RegValue& value) {
    // The access check needs neither the lock nor the file.
    if (m_access != RegAccess::all) return os_failure(EACCES);
    std::lock_guard guard(store_mutex());
    auto store = load_store();
    if (!store) return store.failure();
    (*store)[m_path][std::string(name)] = to_json(value);
    if (Status saved = save_store(*store); !saved) return saved;
    // The mirror runs only after the store is saved, so a failed autostart entry is reported while
    // the value stays stored.
    if (m_path == run_key_path) return mirror_run_value(name, &value);
    return {};
}

Status RegistryKey::remove(std::string_view name) {
    if (m_access != RegAccess::all) return os_failure(EACCES);
    std::lock_guard guard(store_mutex());
    auto store = load_store();
    if (!store) return store.failure();
    auto key = store->find(m_path);
    // erase returns the count removed, so an absent value and an absent key both answer ENOENT.
    if (key == store->end() || key->erase(std::string(name)) == 0) return os_failure(ENOENT);
    if (Status saved = save_store(*store); !saved) return saved;
    if (m_path == run_key_path) return mirror_run_value(name, nullptr);
    return {};
}

Status RegistryKey::delete_tree(std::string_view path) {
    std::lock_guard guard(store_mutex());
    auto store = load_store();
    if (!store) return store.failure();
    // Paths are separated by backslashes: deleting "A\B" removes "A\B" and "A\B\C" but leaves
    // "A\BC".
    const std::string below = std::string(path) + "\\";
    std::vector<std::string> doomed;
    for (const auto& [key, values] : store->items()) {
        if (key == path || key.starts_with(below)) doomed.push_back(key);
    }
    if (doomed.empty()) return os_failure(ENOENT);
    for (const std::string& key : doomed) store->erase(key);
    // delete_tree is static and takes no handle, so no access is checked.
    return save_store(*store);
}

// The rules of the Windows command-line parser: the program name ends at the first
// blank outside quotes, with no escapes; later arguments treat 2n backslashes before a
// quote as n backslashes and 2n+1 as n backslashes and a literal quote, and "" inside
// quotes as a literal quote.
std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };

    // Quotes only toggle quoting here: "C:\Program Files\app.exe" -x gives the program C:\Program
    // Files\app.exe with its backslashes kept.
    std::string program;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else {
            program += line[i];
        }
        ++i;
    }
    // The program is always pushed, so an empty line gives one empty argument.
    arguments.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) break;
        std::string argument;
        quoted = false;
        while (i < line.size() && (quoted || !blank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    // Three backslashes before a quote give one backslash and a literal quote; two
                    // give one backslash, and the quote is left to toggle quoting.
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    // Backslashes not followed by a quote stay as written, so a\\b keeps both.
                    argument.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                // Inside quotes a doubled quote is literal: "a""b" gives a"b.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += line[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace orvalis::platform
