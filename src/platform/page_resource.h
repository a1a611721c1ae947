#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace orvalis::platform {

// One answer of the app's own scheme.
struct PageResource {
    std::string body;
    std::string content_type;
    std::optional<std::string> content_security_policy;
};

using PageServer = std::function<Result<PageResource>(std::string_view path)>;

}  // namespace orvalis::platform
