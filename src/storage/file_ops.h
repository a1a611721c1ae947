#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace orvalis::storage {

// The file-system steps of an atomic replace: a seam so tests can watch their order and
// make any one of them fail. Handles are whatever the implementation hands out.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Creates or truncates the file for writing.
    Result<int> create(const std::filesystem::path& path) { return create_impl(path); }
    Status write(int handle, std::string_view bytes) { return write_impl(handle, bytes); }
    // Forces the file's bytes to the disk.
    Status flush(int handle) { return flush_impl(handle); }
    Status close(int handle) { return close_impl(handle); }
    // Replaces `to`, when it exists, in one step.
    Status rename(const std::filesystem::path& from, const std::filesystem::path& to) { return rename_impl(from, to); }
    // Forces the folder's entries (a rename into it) to the disk.
    Status flush_folder(const std::filesystem::path& folder) { return flush_folder_impl(folder); }

protected:
    virtual Result<int> create_impl(const std::filesystem::path& path) = 0;
    virtual Status write_impl(int handle, std::string_view bytes) = 0;
    virtual Status flush_impl(int handle) = 0;
    virtual Status close_impl(int handle) = 0;
    virtual Status rename_impl(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual Status flush_folder_impl(const std::filesystem::path& folder) = 0;
};

// The real file system.
FileOps& system_file_ops();

// The temporary file of a replace: ".<name>~" beside the target, a name that no valid
// store name can take.
std::filesystem::path temporary_path(const std::filesystem::path& target);

// write_atomic over the given steps.
Status write_atomic(const std::filesystem::path& target, std::string_view content, FileOps& ops);

}  // namespace orvalis::storage
