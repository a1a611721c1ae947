#pragma once

#include <nlohmann/json.hpp>

namespace orvalis {

// Objects keep their keys in insertion order, so answers go out in the order the code
// writes them (the records' field order).
using Json = nlohmann::ordered_json;

// JSON text that is also safe to splice into a script: non-ASCII (U+2028/2029
// included) is escaped, and invalid UTF-8 becomes U+FFFD instead of throwing.
inline std::string to_script_json(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// JSON text with every object's keys in ascending byte order, at any depth.
inline std::string sorted_json_text(const Json& value) {
    return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvalis
