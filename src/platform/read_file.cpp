#include "platform/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/os_error.h"

namespace orvalis::platform {

Result<std::optional<std::string>> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(os_error_text(errno));
    }
    // Read straight into a buffer of the file's size: a large document is held once,
    // without the spare half that growing by appends leaves. A file that grows while
    // it is read is still read to its end.
    struct stat info{};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        expected = static_cast<std::size_t>(info.st_size);
    }
    std::string text(expected + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == text.size()) text.resize(text.size() + std::max<std::size_t>(65536, text.size() / 2));
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail(os_error_text(error));
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(used);
    if (text.capacity() > used + used / 8 + 65536) text.shrink_to_fit();
    return std::optional<std::string>(std::move(text));
}

}  // namespace orvalis::platform
