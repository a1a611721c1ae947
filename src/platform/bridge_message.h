#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace orvalis::platform {

// A page's message larger than this is refused whole.
inline constexpr std::size_t max_message_bytes = std::size_t{64} << 20;
// Deeper nesting is refused: the host copies, converts and prints values recursively.
inline constexpr std::size_t max_message_depth = 512;

inline constexpr std::string_view invalid_message_text = "mensagem inválida";

// One bridge message as the page's script sends it: an object with a text `kind`, the
// rest as the page gave it.
struct BridgeMessage {
    std::string kind;
    Json fields;  // the whole message object, in the page's key order
    // The nesting went deeper than max_message_depth; the deeper values are left out.
    bool too_deep = false;
};

// Reads the JSON text of a message in time linear in its size: object members are kept
// in the page's order without the per-key search of an ordered object's insert (a
// message's text comes from JSON.stringify, so no key repeats). Fails with
// invalid_message_text for text that is too large, not JSON, or no object with a kind.
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// Takes one member out of the message; `absent` when it has none.
Json take_field(BridgeMessage& message, std::string_view key, Json absent = Json());

// The reader's text for arguments nested too deeply.
std::string too_deep_args_text(std::string_view command);

}  // namespace orvalis::platform
