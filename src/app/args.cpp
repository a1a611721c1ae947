/*
 * Implements the scalar readers, the wording for a value of the wrong kind, and the key or
 * position lookups used by RecordReader and ArgReader. A reader keeps only the first error and
 * answers defaults after it, so a caller can read every field and then check failed() once.
 */
#include "app/args.h"

namespace orvalis {

std::string describe_json_value(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        // For example, 5 becomes "integer `5`".
        return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
        // Quotes the string, for example `string "yes"`; the replace handler substitutes invalid
        // UTF-8 rather than throwing.
        return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "value";
    }
}

Failure invalid_type(const Json& value, std::string_view expected) {
    return fail("invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

Result<bool> JsonReader<bool>::read(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return invalid_type(value, "a boolean");
}

Result<std::string> JsonReader<std::string>::read(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return invalid_type(value, "a string");
}

Result<double> JsonReader<double>::read(const Json& value) {
    // Integers pass this check too and are converted, so 3 reads as 3.0.
    if (value.is_number()) return value.get<double>();
    return invalid_type(value, "f64");
}

RecordReader::RecordReader(const Json& value, std::string_view type_name, std::vector<std::string_view> fields)
    : m_value(value), m_type_name(type_name), m_fields(std::move(fields)) {
    if (m_value.is_object()) return;
    if (m_value.is_array()) {
        // Only an array that is too long fails here; for example 4 elements for 3 fields gives
        // "invalid length 4, expected fewer elements in array". A short array is checked field by
        // field in find.
        if (m_value.size() > m_fields.size()) {
            m_error = "invalid length " + std::to_string(m_value.size()) + ", expected fewer elements in array";
        }
        return;
    }
    // Any other kind fails at once, for example a string gives "invalid type: string "x", expected
    // struct" followed by the type name.
    m_error = invalid_type(m_value, "struct " + m_type_name).text;
}

const Json* RecordReader::find(std::string_view field, bool required) {
    // After the first failure every lookup answers null, so the readers return defaults and the
    // first message is kept.
    if (m_error) return nullptr;
    if (m_value.is_array()) {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i] != field) continue;
            // The field's position in the declared list is its index in the array.
            if (i < m_value.size()) return &m_value[i];
            // Trailing optional fields may be left out of the array; required ones may not.
            if (required) {
                m_error = "invalid length " + std::to_string(m_value.size()) + ", expected struct " + m_type_name +
                          " with " + std::to_string(m_fields.size()) + " elements";
            }
            return nullptr;
        }
        // A name that is not in the declared list answers null without an error, even when the
        // field is required.
        return nullptr;
    }
    auto it = m_value.find(field);
    if (it == m_value.end()) {
        if (required) m_error = "missing field `" + std::string(field) + "`";
        return nullptr;
    }
    return &*it;
}

const Json* ArgReader::lookup(std::string_view key) const {
    // Arguments that are not an object, such as null or an array, make every key missing, so each
    // required read fails with "missing required key".
    if (!m_args.is_object()) return nullptr;
    auto it = m_args.find(key);
    return it == m_args.end() ? nullptr : &*it;
}

}  // namespace orvalis
