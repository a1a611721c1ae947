#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace orvalis::oauth {

// A JSON value read from text, with the place just after it for the reader's messages.
// Objects keep their members in text order, repeated keys included, so records can
// refuse a key given twice.
struct JsonNode {
    enum class Kind { null, boolean, integer, unsigned_integer, floating, string, array, object };
    struct Member;

    Kind kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double floating = 0;
    std::string text;
    std::vector<JsonNode> items;
    std::vector<Member> members;
    std::size_t line = 1;
    std::size_t column = 0;
};

struct JsonNode::Member {
    std::string key;
    JsonNode value;
    std::size_t line = 1;  // just after the key
    std::size_t column = 0;
};

// One whole document: white space may stand around it, nothing else. Nesting deeper
// than 128 levels is refused. Messages name the problem, the line and the column and
// never quote the input, which may hold credentials.
Result<JsonNode> parse_json_text(std::string_view text);

// Reads a record from an object (keys by name: unknown ones ignored, a declared one
// twice refused) or from an array of its fields in declaration order.
class NodeRecord {
public:
    NodeRecord(const JsonNode& node, std::string_view type_name, std::vector<std::string_view> fields);

    std::string required_text(std::string_view field);
    std::optional<std::string> optional_text(std::string_view field);
    std::int64_t required_i64(std::string_view field);
    std::optional<std::uint64_t> optional_u64(std::string_view field);
    // The node of a field, or null (missing fields fail when required).
    const JsonNode* field(std::string_view field, bool required);

    // Reports required fields that are missing, the first in declaration order; call
    // after reading every field.
    void finish();

    bool failed() const { return m_error.has_value(); }
    Failure failure() const { return Failure{*m_error}; }
    void set_error(std::string message);

private:
    const JsonNode& m_node;
    std::string m_type_name;
    std::vector<std::string_view> m_fields;
    std::vector<const JsonNode*> m_found;
    std::vector<bool> m_missing_required;
    std::optional<std::string> m_error;
};

// The reader's words for a value of the wrong kind; a text is never quoted.
std::string describe_node(const JsonNode& node);
std::string at_position(const JsonNode& node);

}  // namespace orvalis::oauth
