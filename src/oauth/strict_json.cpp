/*
 * Parses JSON text into JsonNode trees by recursive descent, and reads typed record fields out of
 * those trees. Parser walks the text once, tracking position, line and column. Every failure
 * stores only its first message through fail_with and unwinds by returning false, and document()
 * turns that message into a Failure. Each node is stamped with the position just after its value.
 * NodeRecord matches declared field names to nodes when it is built and catches duplicates or a
 * wrong shape then; its typed getters mark missing required fields and record type errors,
 * finish() reports the missing ones, and the first error wins throughout.
 */
#include "oauth/strict_json.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/utf8.h"

namespace orvalis::oauth {

namespace {

// Each [ or { adds one level, starting from 0 at the top: a container that would sit at level 129
// fails, so 128 nested containers still parse and recursion stays bounded.
constexpr int max_depth = 128;

// Single-use: holds the cursor and the first error for one document.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    Result<JsonNode> document() {
        JsonNode node;
        skip_space();
        // Every path that makes value return false has already stored a message through fail_with,
        // so m_error holds one here.
        if (!value(node, 0)) return fail(*m_error);
        skip_space();
        if (m_pos < m_text.size()) {
            advance();
            return fail(error("trailing characters"));
        }
        return node;
    }

private:
    // Names only the problem and the current position, never any input bytes.
    std::string error(std::string_view problem) const {
        return std::string(problem) + " at line " + std::to_string(m_line) + " column " + std::to_string(m_column);
    }
    // Keeps only the first message, so callers unwinding after a failure cannot overwrite it. It
    // returns false so that a failing check can return its result directly.
    bool fail_with(std::string_view problem) {
        if (!m_error) m_error = error(problem);
        return false;
    }

    bool at_end() const { return m_pos >= m_text.size(); }
    // Precondition: not at_end(); the index is not checked.
    char peek() const { return m_text[m_pos]; }
    void advance() {
        if (m_text[m_pos] == '\n') {
            ++m_line;
            m_column = 0;
        } else {
            ++m_column;
        }
        ++m_pos;
    }
    // Skips only the four JSON white-space bytes; any other byte stops it.
    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) advance();
    }
    // Runs after the value is consumed, so a node's position is just past its last byte; "true" at
    // the start of a line ends at column 4.
    void mark(JsonNode& node) const {
        node.line = m_line;
        node.column = m_column;
    }

    // Matches the whole keyword, its first letter included; the first letter was already peeked by
    // value. "nul" at the end of the text fails with "EOF while parsing a value", and "nulx" fails
    // with "expected ident" at column 4, because the mismatching byte is consumed first.
    bool literal(std::string_view word) {
        for (const char expected : word) {
            if (at_end()) return fail_with("EOF while parsing a value");
            if (peek() != expected) {
                advance();
                return fail_with("expected ident");
            }
            advance();
        }
        return true;
    }

    // Dispatches on the first byte. Containers receive depth + 1, so only nesting raises the
    // level. mark() runs only on success.
    bool value(JsonNode& node, int depth) {
        if (at_end()) return fail_with("EOF while parsing a value");
        switch (peek()) {
        case 'n':
            if (!literal("null")) return false;
            node.kind = JsonNode::Kind::null;
            break;
        case 't':
            if (!literal("true")) return false;
            node.kind = JsonNode::Kind::boolean;
            node.boolean = true;
            break;
        case 'f':
            if (!literal("false")) return false;
            node.kind = JsonNode::Kind::boolean;
            // boolean already defaults to false in JsonNode.
            break;
        case '"':
            node.kind = JsonNode::Kind::string;
            if (!string(node.text)) return false;
            break;
        case '[':
            if (!array(node, depth + 1)) return false;
            break;
        case '{':
            if (!object(node, depth + 1)) return false;
            break;
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                if (!number(node)) return false;
                break;
            }
            // The bad byte is consumed before failing so that the column points just past it, as
            // on the other error paths.
            advance();
            return fail_with("expected value");
        }
        mark(node);
        return true;
    }

    // Needs at least one digit and consumes the whole run; a non-digit found first is consumed
    // before the failure.
    bool digits() {
        if (at_end() || peek() < '0' || peek() > '9') {
            if (!at_end()) advance();
            return fail_with("invalid number");
        }
        while (!at_end() && peek() >= '0' && peek() <= '9') advance();
        return true;
    }

    // Checks the grammar before converting: an optional minus, then a lone 0 or a digit run, then
    // an optional fraction and an optional exponent, each needing a digit. A leading 0 is taken
    // alone, so "01" leaves "1" behind and the caller fails on it.
    bool number(JsonNode& node) {
        const std::size_t start = m_pos;
        if (peek() == '-') advance();
        // A lone "-" at the end of the text.
        if (at_end()) return fail_with("EOF while parsing a value");
        if (peek() == '0') {
            advance();
        } else if (!digits()) {
            return false;
        }
        bool integral = true;
        if (!at_end() && peek() == '.') {
            integral = false;
            advance();
            if (!digits()) return false;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            integral = false;
            advance();
            if (!at_end() && (peek() == '+' || peek() == '-')) advance();
            if (!digits()) return false;
        }
        const std::string_view text = m_text.substr(start, m_pos - start);
        const char* first = text.data();
        const char* last = text.data() + text.size();
        // Integral text becomes int64 when negative and uint64 otherwise, so "-5" is integer and
        // "5" is unsigned_integer. Text too large for either type, such as 18446744073709551616,
        // falls through to double.
        if (integral) {
            if (text.front() == '-') {
                if (std::from_chars(first, last, node.integer).ec == std::errc()) {
                    node.kind = JsonNode::Kind::integer;
                    return true;
                }
            } else if (std::from_chars(first, last, node.unsigned_integer).ec == std::errc()) {
                node.kind = JsonNode::Kind::unsigned_integer;
                return true;
            }
        }
        // Text that from_chars cannot hold as a double, or that is not finite, fails; 1e400 gives
        // "number out of range".
        const auto parsed = std::from_chars(first, last, node.floating);
        if (parsed.ec != std::errc() || !std::isfinite(node.floating)) return fail_with("number out of range");
        node.kind = JsonNode::Kind::floating;
        return true;
    }

    // Reads exactly four hex digits of either case, most significant first; "00E9" gives 0xE9.
    bool hex4(std::uint32_t& code) {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_end()) return fail_with("EOF while parsing a string");
            const char c = peek();
            advance();
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return fail_with("invalid escape");
            }
        }
        return true;
    }

    // The caller leaves the cursor on the opening quote, and the decoded text is appended to out.
    // Raw bytes below 0x20 fail and ASCII bytes are copied as they are. A byte of 0x80 or above
    // must start a valid UTF-8 sequence, which is copied whole. Escapes are translated.
    bool string(std::string& out) {
        advance();  // the opening quote
        while (true) {
            if (at_end()) return fail_with("EOF while parsing a string");
            const char c = peek();
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"') {
                advance();
                return true;
            }
            if (byte < 0x20) {
                advance();
                return fail_with("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c != '\\') {
                if (byte < 0x80) {
                    out.push_back(c);
                    advance();
                    continue;
                }
                // A multi-byte character is validated by decode_utf8 and copied unchanged; each of
                // its bytes advances the column by one.
                const Utf8Step step = decode_utf8(m_text, m_pos);
                if (!step.valid) {
                    advance();
                    return fail_with("invalid UTF-8 in a string");
                }
                out.append(m_text.substr(m_pos, step.length));
                for (std::size_t i = 0; i < step.length; ++i) advance();
                continue;
            }
            advance();
            if (at_end()) return fail_with("EOF while parsing a string");
            const char escape = peek();
            advance();
            switch (escape) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                std::uint32_t code = 0;
                if (!hex4(code)) return false;
                // A low surrogate cannot begin a pair.
                if (code >= 0xDC00 && code <= 0xDFFF) return fail_with("lone leading surrogate in hex escape");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // The size check comes first so that both bytes exist before they are indexed.
                    if (m_pos + 1 >= m_text.size() || peek() != '\\' || m_text[m_pos + 1] != 'u') {
                        return fail_with("unexpected end of hex escape");
                    }
                    advance();
                    advance();
                    std::uint32_t low = 0;
                    if (!hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return fail_with("lone leading surrogate in hex escape");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, static_cast<char32_t>(code));
                break;
            }
            default:
                return fail_with("invalid escape");
            }
        }
    }

    // The '[' is consumed before the depth check, so the error column points past it. Items are
    // parsed at the array's own depth. A trailing comma, as in "[1,]", fails inside value with
    // "expected value".
    bool array(JsonNode& node, int depth) {
        node.kind = JsonNode::Kind::array;
        advance();
        if (depth > max_depth) return fail_with("recursion limit exceeded");
        skip_space();
        if (!at_end() && peek() == ']') {
            advance();
            return true;
        }
        while (true) {
            skip_space();
            JsonNode item;
            if (!value(item, depth)) return false;
            node.items.push_back(std::move(item));
            skip_space();
            if (at_end()) return fail_with("EOF while parsing a list");
            const char c = peek();
            advance();
            if (c == ']') return true;
            if (c != ',') return fail_with("expected `,` or `]`");
        }
    }

    // Keys must be strings. Members are appended in text order with repeats kept, which leaves
    // NodeRecord to refuse them. Each member records the position just after its key for that
    // message.
    bool object(JsonNode& node, int depth) {
        node.kind = JsonNode::Kind::object;
        advance();
        if (depth > max_depth) return fail_with("recursion limit exceeded");
        skip_space();
        if (!at_end() && peek() == '}') {
            advance();
            return true;
        }
        while (true) {
            skip_space();
            if (at_end()) return fail_with("EOF while parsing an object");
            if (peek() != '"') {
                advance();
                return fail_with("key must be a string");
            }
            JsonNode::Member member;
            if (!string(member.key)) return false;
            // Taken right after the key's closing quote, before any space or the colon.
            member.line = m_line;
            member.column = m_column;
            skip_space();
            if (at_end()) return fail_with("EOF while parsing an object");
            if (peek() != ':') {
                advance();
                return fail_with("expected `:`");
            }
            advance();
            skip_space();
            if (!value(member.value, depth)) return false;
            node.members.push_back(std::move(member));
            skip_space();
            if (at_end()) return fail_with("EOF while parsing an object");
            const char c = peek();
            advance();
            if (c == '}') return true;
            if (c != ',') return fail_with("expected `,` or `}`");
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 0;
    std::optional<std::string> m_error;
};

}  // namespace

// A fresh parser for each call, so no position or error carries over.
Result<JsonNode> parse_json_text(std::string_view text) { return Parser(text).document(); }

// The same suffix form as Parser::error, applied to a node's stored position.
std::string at_position(const JsonNode& node) {
    return " at line " + std::to_string(node.line) + " column " + std::to_string(node.column);
}

// Quotes only booleans and integers; the contents of strings and floats are never shown.
std::string describe_node(const JsonNode& node) {
    switch (node.kind) {
    case JsonNode::Kind::null:
        return "null";
    case JsonNode::Kind::boolean:
        return std::string("boolean `") + (node.boolean ? "true" : "false") + "`";
    case JsonNode::Kind::integer:
        return "integer `" + std::to_string(node.integer) + "`";
    case JsonNode::Kind::unsigned_integer:
        return "integer `" + std::to_string(node.unsigned_integer) + "`";
    case JsonNode::Kind::floating:
        return "floating point";
    case JsonNode::Kind::string:
        return "string";
    case JsonNode::Kind::array:
        return "sequence";
    case JsonNode::Kind::object:
        return "map";
    }
    // Reached only when kind holds a value outside the enumerators.
    return "value";
}

// Resolves each declared field to its node once, and keeps a reference to node, which must outlive
// the record. For an object, each member with a declared key fills that slot, a second match fails
// with "duplicate field" at the later key, and unknown keys are skipped. For an array, item i
// fills field i, and more items than fields fails. m_found and m_missing_required are sized from
// m_fields, which is declared before them.
NodeRecord::NodeRecord(const JsonNode& node, std::string_view type_name, std::vector<std::string_view> fields)
    : m_node(node),
      m_type_name(type_name),
      m_fields(std::move(fields)),
      m_found(m_fields.size(), nullptr),
      m_missing_required(m_fields.size(), false) {
    if (node.kind == JsonNode::Kind::object) {
        for (const JsonNode::Member& member : node.members) {
            for (std::size_t i = 0; i < m_fields.size(); ++i) {
                if (m_fields[i] != member.key) continue;
                if (m_found[i]) {
                    set_error("duplicate field `" + member.key + "` at line " + std::to_string(member.line) +
                              " column " + std::to_string(member.column));
                    return;
                }
                m_found[i] = &member.value;
            }
        }
        return;
    }
    if (node.kind == JsonNode::Kind::array) {
        // For TokenResponse, a four-item array gives "invalid length 4, expected struct
        // TokenResponse with 3 elements".
        if (node.items.size() > m_fields.size()) {
            set_error("invalid length " + std::to_string(node.items.size()) + ", expected struct " + m_type_name +
                      " with " + std::to_string(m_fields.size()) + " elements" + at_position(node));
            return;
        }
        for (std::size_t i = 0; i < node.items.size(); ++i) m_found[i] = &node.items[i];
        return;
    }
    set_error("invalid type: " + describe_node(node) + ", expected struct " + m_type_name + at_position(node));
}

// The first error wins; later ones are dropped.
void NodeRecord::set_error(std::string message) {
    if (!m_error) m_error = std::move(message);
}

// Returns null once any error is set, for a name that is not declared, and for an absent field.
// For an absent required field it only marks the field, and finish() turns the mark into the
// message, so fields can be read in any order but are reported in declaration order.
const JsonNode* NodeRecord::field(std::string_view name, bool required) {
    if (m_error) return nullptr;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] != name) continue;
        if (!m_found[i] && required) m_missing_required[i] = true;
        return m_found[i];
    }
    return nullptr;
}

// Reports only the first marked field in declaration order. For array input a missing field means
// the array was too short, so "[]" read as TokenResponse gives "invalid length 0, expected struct
// TokenResponse with 3 elements".
void NodeRecord::finish() {
    if (m_error) return;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!m_missing_required[i]) continue;
        if (m_node.kind == JsonNode::Kind::array) {
            set_error("invalid length " + std::to_string(m_node.items.size()) + ", expected struct " + m_type_name +
                      " with " + std::to_string(m_fields.size()) + " elements" + at_position(m_node));
        } else {
            set_error("missing field `" + std::string(m_fields[i]) + "`" + at_position(m_node));
        }
        return;
    }
}

// Returns an empty string on any failure, so callers must check failed() before trusting the
// value.
std::string NodeRecord::required_text(std::string_view name) {
    const JsonNode* node = field(name, true);
    if (!node) return {};
    if (node->kind != JsonNode::Kind::string) {
        set_error("invalid type: " + describe_node(*node) + ", expected a string" + at_position(*node));
        return {};
    }
    return node->text;
}

std::optional<std::string> NodeRecord::optional_text(std::string_view name) {
    const JsonNode* node = field(name, false);
    // A JSON null counts the same as an absent field.
    if (!node || node->kind == JsonNode::Kind::null) return std::nullopt;
    if (node->kind != JsonNode::Kind::string) {
        set_error("invalid type: " + describe_node(*node) + ", expected a string" + at_position(*node));
        return std::nullopt;
    }
    return node->text;
}

// Accepts either integer kind. An unsigned value above the int64 maximum, such as
// 9223372036854775808, is an "invalid value"; floats and every other kind are an "invalid type"; 0
// is returned on failure.
std::int64_t NodeRecord::required_i64(std::string_view name) {
    const JsonNode* node = field(name, true);
    if (!node) return 0;
    if (node->kind == JsonNode::Kind::integer) return node->integer;
    if (node->kind == JsonNode::Kind::unsigned_integer) {
        if (node->unsigned_integer <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(node->unsigned_integer);
        }
        set_error("invalid value: " + describe_node(*node) + ", expected i64" + at_position(*node));
        return 0;
    }
    set_error("invalid type: " + describe_node(*node) + ", expected i64" + at_position(*node));
    return 0;
}

// The parser stores non-negative integral text as unsigned_integer, so only a negative number such
// as -1 lands in the integer branch, which is refused as an invalid value.
std::optional<std::uint64_t> NodeRecord::optional_u64(std::string_view name) {
    const JsonNode* node = field(name, false);
    if (!node || node->kind == JsonNode::Kind::null) return std::nullopt;
    if (node->kind == JsonNode::Kind::unsigned_integer) return node->unsigned_integer;
    if (node->kind == JsonNode::Kind::integer) {
        set_error("invalid value: " + describe_node(*node) + ", expected u64" + at_position(*node));
        return std::nullopt;
    }
    set_error("invalid type: " + describe_node(*node) + ", expected u64" + at_position(*node));
    return std::nullopt;
}

}  // namespace orvalis::oauth
