#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvalis
