#include <gtest/gtest.h>

#include <string>

#include "platform/read_file.h"
#include "support/temp_home.h"

namespace orvalis::platform {
namespace {

// The file is read whole, held in a buffer of about its size, whatever its length.
TEST(ReadWholeFileTest, ReadsEveryByteOfFilesOfAnySize) {
    testing::TempHome home;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{65537},
                                   std::size_t{3u << 20}}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
        const auto path = home.root / ("f" + std::to_string(size));
        testing::write_file(path, content);
        auto read = read_whole_file(path);
        ASSERT_TRUE(read) << size;
        ASSERT_TRUE(read->has_value()) << size;
        EXPECT_EQ(**read, content) << size;
        EXPECT_LE((*read)->capacity(), size + size / 8 + 65536) << size;
    }
    auto missing = read_whole_file(home.root / "missing");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
}

// Files whose size the system reports as 0 still have their content read.
TEST(ReadWholeFileTest, ReadsFilesThatReportNoSize) {
    auto read = read_whole_file("/proc/self/status");
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->has_value());
    EXPECT_NE((*read)->find("Name:"), std::string::npos);
}

}  // namespace
}  // namespace orvalis::platform
