#include <gtest/gtest.h>

#include "core/json.h"
#include "main/args.h"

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

TEST(JsonKeyOrder, AnswersKeepTheWrittenOrderAndSortedTextSortsEveryLevelByBytes) {
    Json value = Json::object();
    value["status"] = 200;
    value["body"] = Json::parse(R"({"z":1,"\u00e9":2,"B":{"y":[{"b":1,"a":2}],"x":null},"a":3})");
    EXPECT_EQ(value.dump(), R"({"status":200,"body":{"z":1,"é":2,"B":{"y":[{"b":1,"a":2}],"x":null},"a":3}})");
    // "B" (0x42) < "a" < "z" < "é" (0xC3 0xA9).
    EXPECT_EQ(sorted_json_text(value["body"]), "{\"B\":{\"x\":null,\"y\":[{\"a\":2,\"b\":1}]},\"a\":3,\"z\":1,\"\u00e9\":2}");
}

}  // namespace
}  // namespace orvalis
