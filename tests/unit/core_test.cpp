/*
 * Checks three core helpers. describe_json_value names a value's kind in the wording used in
 * reader errors. JSON output keeps insertion order, while sorted_json_text sorts keys at every
 * level by bytes. Base64 encoding matches the RFC 4648 vectors, padded in the standard alphabet
 * and unpadded in the URL-safe one.
 */
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/json.h"
#include "app/args.h"

namespace orvalis {
namespace {

TEST(DescribeJsonValue, NamesEachKindAsTheReaderDoes) {
    const std::pair<Json, const char*> cases[] = {
        {nullptr, "null"},
        {true, "boolean `true`"},
        {-3, "integer `-3`"},
        {7u, "integer `7`"},
        {0.5, "floating point `0.5`"},
        {"a\"b", "string \"a\\\"b\""},
        {Json::array(), "sequence"},
        {Json::object(), "map"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(describe_json_value(value), text) << value.dump();
}

// dump keeps the order keys were written in. Only sorted_json_text reorders them.
TEST(JsonKeyOrder, AnswersKeepTheWrittenOrderAndSortedTextSortsEveryLevelByBytes) {
    Json value = Json::object();
    value["status"] = 200;
    value["body"] = Json::parse(R"({"z":1,"\u00e9":2,"B":{"y":[{"b":1,"a":2}],"x":null},"a":3})");
    EXPECT_EQ(value.dump(), R"({"status":200,"body":{"z":1,"é":2,"B":{"y":[{"b":1,"a":2}],"x":null},"a":3}})");
    // "B" (0x42) < "a" < "z" < "é" (0xC3 0xA9).
    EXPECT_EQ(sorted_json_text(value["body"]), "{\"B\":{\"x\":null,\"y\":[{\"a\":2,\"b\":1}]},\"a\":3,\"z\":1,\"\u00e9\":2}");
}

// The URL-safe form drops the "=" padding. For "f": "Zg==" becomes "Zg".
TEST(Base64, EncodesTheTestVectorsOfRfc4648InBothAlphabets) {
    struct Case {
        std::string input;
        std::string standard;
        std::string url_safe;
    };
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg"},
        {"fo", "Zm8=", "Zm8"},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg"},
        {"fooba", "Zm9vYmE=", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        // The two letters where the alphabets differ, and a zero byte.
        {"\xFB\xFF\xBF", "+/+/", "-_-_"},
        {std::string("\0\xFE", 2), "AP4=", "AP4"},
    };
    for (const Case& c : cases) {
        // The text's bytes are viewed as unsigned without copying, and the embedded zero byte is
        // kept by the explicit size.
        const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(c.input.data()),
                                                   c.input.size());
        EXPECT_EQ(base64_encode(bytes), c.standard) << c.standard;
        EXPECT_EQ(base64url_encode(bytes), c.url_safe) << c.standard;
    }
}

}  // namespace
}  // namespace orvalis
