// Reading a bridge message with 100,000 keys in its arguments, beside nlohmann-json's
// bare parse of the same text in the same run. The message keeps the page's key order,
// so it must not fall back to an ordered object's per-key search (target <= 2).
//
// Prints the median of several rounds for each side and their ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bridge_message.h"

using namespace orvalis;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int rounds = 15;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    std::string text = R"({"kind":"invoke","cmd":"store_write","args":{)";
    for (int i = 0; i < 100000; ++i) text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
    text += "}}";

    std::vector<double> ours;
    std::vector<double> bare;
    std::size_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        auto message = platform::parse_bridge_message(text);
        if (!message) std::fprintf(stderr, "the message was refused\n");
        sink += message ? message->fields.size() : 0;
        ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        start = Clock::now();
        const nlohmann::json parsed = nlohmann::json::parse(text);
        sink += parsed.size();
        bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double a = median(ours);
    const double b = median(bare);
    std::printf("bridge message of 100000 keys: %.1f ms; nlohmann::json::parse: %.1f ms; ratio %.2f (target <= 2) [%zu]\n",
                a, b, a / b, sink);
    return 0;
}
