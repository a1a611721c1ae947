#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/locked.h"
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

TEST(FifoLock, ServesWaitersInArrivalOrder) {
    FifoLock lock;
    std::vector<int> order;
    std::vector<std::thread> threads;
    {
        auto held = lock.lock();
        for (int i = 0; i < 5; ++i) {
            // Start each waiter only after the previous one is queued, so arrival order is known.
            threads.emplace_back([&, i] {
                auto guard = lock.lock();
                order.push_back(i);
            });
            while (lock.waiting() != static_cast<std::uint64_t>(i + 1)) std::this_thread::yield();
        }
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace orvalis
