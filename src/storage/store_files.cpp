#include "storage/store_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/known_folders.h"
#include "platform/os_error.h"
#include "storage/file_ops.h"

namespace orvalis::storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view app_folder = "pt.orvalis.desktop";
constexpr std::size_t max_name_bytes = 64;

Failure os_failure(int error) { return fail(platform::os_error_text(error)); }

class SystemFileOps final : public FileOps {
protected:
    Result<int> create_impl(const fs::path& path) override {
        // Per-user documents and secrets: readable by their owner only.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return os_failure(errno);
        return fd;
    }

    Status write_impl(int fd, std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                return os_failure(errno);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    Status flush_impl(int fd) override {
        if (::fsync(fd) != 0) return os_failure(errno);
        return {};
    }

    Status close_impl(int fd) override {
        if (::close(fd) != 0) return os_failure(errno);
        return {};
    }

    Status rename_impl(const fs::path& from, const fs::path& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return os_failure(errno);
        return {};
    }

    Status flush_folder_impl(const fs::path& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return os_failure(errno);
        const int flushed = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (flushed != 0) return os_failure(error);
        return {};
    }
};

// One lock per target, so two writes of one document (two windows, or a write that
// outlives the quit grace and a late one) take turns on its temporary file. The map
// only grows by the handful of files the host writes.
std::mutex& target_lock(const fs::path& target) {
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard hold(guard);
    auto& lock = locks[target.lexically_normal().string()];
    if (!lock) lock = std::make_unique<std::mutex>();
    return *lock;
}

}  // namespace

FileOps& system_file_ops() {
    static SystemFileOps ops;
    return ops;
}

fs::path temporary_path(const fs::path& target) {
    // "~" is no character of a store name, so no document can have this name. Built by
    // appending: GCC 12's -Wrestrict misreads `"." + string` in optimised builds.
    std::string name = ".";
    name += target.filename().string();
    name += '~';
    return target.parent_path() / name;
}

Status write_atomic(const fs::path& target, std::string_view content, FileOps& ops) {
    const fs::path temporary = temporary_path(target);
    std::lock_guard turn(target_lock(target));

    auto handle = ops.create(temporary);
    if (!handle) return handle.failure();
    Status written = ops.write(*handle, content);
    // Without this, a crash soon after the rename can leave an empty document.
    if (written) written = ops.flush(*handle);
    Status closed = ops.close(*handle);
    if (!written) return written;
    if (!closed) return closed;

    // A failed rename leaves the temporary file; the next write truncates and reuses it.
    if (Status renamed = ops.rename(temporary, target); !renamed) return renamed;

    // Makes the rename itself durable. The new document is complete and in place by
    // now, so a folder that cannot be flushed does not turn the write into a failure.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    (void)ops.flush_folder(folder);
    return {};
}

Status write_atomic(const fs::path& target, std::string_view content) {
    return write_atomic(target, content, system_file_ops());
}

Result<fs::path> data_dir_path() {
    auto data = platform::known_folder(platform::KnownFolder::data);
    if (!data) return data.failure();
    return *data / app_folder;
}

Result<fs::path> ensure_data_dir() {
    auto path = data_dir_path();
    if (!path) return path.failure();
    const fs::path folder = *path;
    // Base directories that must be made are made private, as the XDG rules ask.
    if (Status made = platform::create_folders(folder, 0700); !made) return fail(made.error());
    return folder;
}

Result<std::string> validate_file_name(std::string_view name) {
    const auto refuse = [&] { return fail("Nome de ficheiro inválido: " + std::string(name)); };
    if (name.empty() || name.size() > max_name_bytes) return refuse();
    if (name.find("..") != std::string_view::npos) return refuse();
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-';
        if (!allowed) return refuse();
    }
    return std::string(name);
}

}  // namespace orvalis::storage
