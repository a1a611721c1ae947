#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace orvalis::platform {

// The operating system's own words for an error number.
inline std::string os_error_text(int error) { return std::system_category().message(error); }

inline std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace orvalis::platform
