/*
 * Tests parse_bridge_message, which reads a message sent by a page. The message must be a JSON
 * object with a text "kind", within max_message_bytes, or it fails with one generic text. Object
 * keys keep the order the page wrote them in, and take_field moves a field out, with a default
 * when it is missing. Nesting deeper than max_message_depth does not fail the parse but sets
 * too_deep, and too_deep_args_text gives the error for that case.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bridge_message.h"

namespace orvalis {
namespace {

using platform::parse_bridge_message;

// nested_arrays(3) is "[[[]]]", which is 3 levels deep.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BridgeMessageTest, KeepsThePagesKeyOrderAndTakesFieldsOut) {
    auto message = parse_bridge_message(R"({"kind":"invoke","cmd":"x","args":{"z":1,"a":{"y":[1,{"k":2}],"b":null}}})");
    ASSERT_TRUE(message.ok()) << message.error();
    EXPECT_EQ(message->kind, "invoke");
    EXPECT_FALSE(message->too_deep);
    const Json args = platform::take_field(*message, "args");
    // "z" before "a" shows that the page's key order is kept, not sorted.
    EXPECT_EQ(args.dump(), R"({"z":1,"a":{"y":[1,{"k":2}],"b":null}})");
    // A missing field yields the given default.
    EXPECT_EQ(platform::take_field(*message, "missing", Json::object()), Json::object());
    EXPECT_EQ(platform::take_field(*message, "cmd"), Json("x"));
}

TEST(BridgeMessageTest, AnythingButAnObjectWithATextKindIsInvalid) {
    // Empty text, non-JSON, an array, an object without kind, a numeric kind, truncated JSON,
    // trailing text and a bare string all get the same error.
    for (const std::string text : {"", "nope", "[]", "{}", R"({"kind":1})", R"({"kind":"invoke")",
                                   R"({"kind":"invoke"} x)", "\"kind\""}) {
        auto message = parse_bridge_message(text);
        ASSERT_FALSE(message.ok()) << text;
        EXPECT_EQ(message.error(), "mensagem inválida") << text;
    }
}

TEST(BridgeMessageTest, AHundredThousandKeysAreRead) {
    std::string text = R"({"kind":"invoke","cmd":"store_write","args":{)";
    for (int i = 0; i < 100000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}}";
    auto message = parse_bridge_message(text);
    ASSERT_TRUE(message.ok());
    const Json args = platform::take_field(*message, "args");
    ASSERT_EQ(args.size(), 100000u);
    // The first key and the last value show that 100000 keys keep their order.
    EXPECT_EQ(args.begin().key(), "k0");
    EXPECT_EQ(args.back(), 99999);
}

TEST(BridgeMessageTest, AMessageOverTheSizeLimitIsInvalid) {
    std::string text = R"({"kind":"invoke","cmd":"store_write","args":{"name":"a.json","content":")";
    // The content alone is max_message_bytes long, so the whole message is over the limit.
    text += std::string(platform::max_message_bytes, 'x');
    text += "\"}}";
    auto message = parse_bridge_message(text);
    ASSERT_FALSE(message.ok());
    EXPECT_EQ(message.error(), "mensagem inválida");
}

TEST(BridgeMessageTest, NestingIsKeptUpToTheLimitAndMarkedBeyondIt) {
    const std::size_t limit = platform::max_message_depth;
    struct Case {
        std::size_t depth;  // of the args value, the message object being one level more
        bool too_deep;
    };
    // The message object adds one level, so args at limit − 1 sit exactly at the limit and are
    // kept. From limit on they are marked too deep. Even 200000 levels still parse as ok, with
    // only the flag set.
    const Case cases[] = {{1, false}, {limit - 1, false}, {limit, true}, {limit + 1, true}, {40000, true},
                          {200000, true}};
    for (const Case& c : cases) {
        auto message =
            parse_bridge_message(R"({"kind":"invoke","cmd":"x","args":)" + nested_arrays(c.depth) + "}");
        ASSERT_TRUE(message.ok()) << c.depth;
        EXPECT_EQ(message->too_deep, c.too_deep) << c.depth;
        // The nesting is checked intact only when the message is not marked too deep.
        if (!c.too_deep) {
            const Json args = platform::take_field(*message, "args");
            EXPECT_EQ(args.dump(), nested_arrays(c.depth)) << c.depth;
        }
    }
    EXPECT_EQ(platform::too_deep_args_text("http_fetch"),
              "invalid args `args` for command `http_fetch`: nested deeper than 512 levels");
}

}  // namespace
}  // namespace orvalis
