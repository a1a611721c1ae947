#pragma once

#include <nlohmann/json.hpp>

namespace orvalis {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// JSON text that is also safe to splice into a script: non-ASCII (U+2028/2029
// included) is escaped, and invalid UTF-8 becomes U+FFFD instead of throwing.
inline std::string to_script_json(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace orvalis
