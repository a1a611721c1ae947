/*
 * Parses one bridge message with nlohmann's SAX interface into a Json value that MessageBuilder
 * builds without recursion. Containers nested beyond max_message_depth are skipped and only
 * flagged as too_deep, so the message is still accepted. A message is accepted only when it is at
 * most max_message_bytes long, parses completely, and is an object whose "kind" member is a
 * string. The whole object, kind included, becomes its fields.
 */
#include "platform/bridge_message.h"

#include <vector>

namespace orvalis::platform {

namespace {

// Builds the value with an explicit stack; values deeper than the limit are skipped
// (counted, not stored) so that nothing recursive ever meets them.
class MessageBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;
    bool too_deep = false;

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return add(Json(value)); }
    bool string(string_t& value) { return add(Json(std::move(value))); }
    bool binary(binary_t&) { return add(Json(nullptr)); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name) {
        if (m_skipped > 0) return true;
        // Straight onto the member list: ordered_map's own insert searches it first.
        Json::object_t& members = m_stack.back()->get_ref<Json::object_t&>();
        // Duplicate keys are therefore each kept as a member of their own.
        members.emplace_back(std::move(name), nullptr);
        // The slot stays valid: this object's member list only grows through its next key, which
        // comes after the pending value has been placed.
        m_slot = &members.back().second;
        return true;
    }

    // Returning false makes sax_parse return false, which becomes the invalid-message failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // Where the next value goes: the pending member, the end of an array, or the root.
    Json* place(Json value) {
        if (m_stack.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& parent = *m_stack.back();
        if (parent.is_array()) {
            Json::array_t& items = parent.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_slot = std::move(value);
        return m_slot;
    }
    bool add(Json value) {
        if (m_skipped == 0) place(std::move(value));
        return true;
    }
    bool open(Json container) {
        // Once skipping starts, every container inside the skipped one is counted too, and close()
        // undoes that count before it pops the stack again; scalars inside reach add() and are
        // dropped.
        if (m_skipped > 0 || m_stack.size() >= max_message_depth) {
            ++m_skipped;
            too_deep = true;
            return true;
        }
        m_stack.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        if (m_skipped > 0) {
            --m_skipped;
        } else {
            m_stack.pop_back();
        }
        return true;
    }

    std::vector<Json*> m_stack;
    Json* m_slot = nullptr;
    std::size_t m_skipped = 0;
};

}  // namespace

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
    const auto invalid = [] { return fail(std::string(invalid_message_text)); };
    // Checked before parsing, so an oversized text is never parsed.
    if (text.size() > max_message_bytes) return invalid();
    MessageBuilder builder;
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed || !builder.root.is_object()) return invalid();
    auto kind = builder.root.find("kind");
    if (kind == builder.root.end() || !kind->is_string()) return invalid();
    BridgeMessage message;
    message.kind = kind->get<std::string>();
    message.fields = std::move(builder.root);
    message.too_deep = builder.too_deep;
    return message;
}

Json take_field(BridgeMessage& message, std::string_view key, Json absent) {
    auto found = message.fields.find(key);
    if (found == message.fields.end()) return absent;
    // Moves the value out of the message; the key stays in fields.
    return std::move(*found);
}

std::string too_deep_args_text(std::string_view command) {
    return "invalid args `args` for command `" + std::string(command) + "`: nested deeper than " +
           std::to_string(max_message_depth) + " levels";
}

}  // namespace orvalis::platform
