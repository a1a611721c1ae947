/*
 * Checks the asset table that serves the bundled web build together with the content security
 * policy. serve maps a request path to an entry: extensionless names gain ".html", and unknown
 * paths fall back to the index page. It attaches the policy only to HTML and gives every answer a
 * content type. Further tests compare each compressed entry with the build directory byte for
 * byte, check which pages and fonts are bundled, check that pages use no inline script or style,
 * and check that build_context refuses a table without its pages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_config.h"
#include "main/assets.h"
#include "main/context.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    // Binary mode keeps bytes unchanged, so the comparison with the decompressed entry is exact.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AssetsTest : public ::testing::Test {
protected:
    AssetTable table{embedded_assets(), std::string(config::content_security_policy)};
};

TEST_F(AssetsTest, PathsResolveAsThePagesExpect) {
    struct Case {
        const char* request;
        const char* served;
    };
    // Empty and "/" give the index page, and a name without extension gains ".html". Paths with no
    // entry, including under "/assets", fall back to the index page instead of failing.
    const Case cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index", "/index.html"},
        {"/index.html", "/index.html"},
        {"/reminder", "/reminder.html"},
        {"/reminder.html", "/reminder.html"},
        {"/logo.svg", "/logo.svg"},
        {"/nothing-here", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/assets", "/index.html"},
    };
    for (const auto& c : cases) {
        auto served = table.serve(c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->path, c.served) << c.request;
    }
}

TEST_F(AssetsTest, OnlyHtmlCarriesThePolicyAndEveryAnswerHasItsType) {
    // Serving each entry by its own path must return that same entry.
    for (const AssetEntry& entry : table.entries()) {
        auto served = table.serve(entry.path);
        ASSERT_TRUE(served) << entry.path;
        ASSERT_EQ(served->path, entry.path);
        const bool html = served->path.ends_with(".html");
        EXPECT_EQ(served->content_security_policy.has_value(), html) << entry.path;
        if (html) {
            EXPECT_EQ(*served->content_security_policy, config::content_security_policy);
        }
        // No bundled file falls back to the generic byte-stream type.
        EXPECT_NE(served->content_type, "application/octet-stream") << entry.path;
    }
    EXPECT_EQ(content_type_for("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(content_type_for("/assets/main-x.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_for("/assets/a.css"), "text/css; charset=utf-8");
    EXPECT_EQ(content_type_for("/logo.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/a.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("/a.woff"), "font/woff");
}

TEST_F(AssetsTest, EveryFileOfTheWebBuildRoundTrips) {
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(ORVALIS_WEB_DIST)) {
        if (!item.is_regular_file()) continue;
        ++files;
        // The relative path gets a leading "/" and forward slashes, matching the table's keys on
        // every platform.
        const std::string key = "/" + fs::relative(item.path(), ORVALIS_WEB_DIST).generic_string();
        const AssetEntry* entry = table.find(key);
        ASSERT_NE(entry, nullptr) << key;
        auto body = brotli_decompress(*entry);
        ASSERT_TRUE(body) << key;
        EXPECT_EQ(*body, read_file(item.path())) << key;
    }
    // Equal counts, together with each file being found, mean the table holds nothing beyond the
    // build output.
    EXPECT_EQ(files, table.entries().size());
}

TEST_F(AssetsTest, TheTableHoldsBothPagesTheLogoAndTheFonts) {
    for (const char* path : {"/index.html", "/reminder.html", "/logo.svg"}) EXPECT_NE(table.find(path), nullptr);
    int woff = 0, woff2 = 0;
    for (const AssetEntry& entry : table.entries()) {
        if (entry.path.ends_with(".woff")) ++woff;
        if (entry.path.ends_with(".woff2")) ++woff2;
    }
    // Only the woff2 copies: the engine never asks for the woff ones.
    EXPECT_EQ(woff, 0);
    // Six woff2 fonts and no woff ones.
    EXPECT_EQ(woff2, 6);
}

TEST_F(AssetsTest, APageWithoutItsScriptsOrStylesInlined) {
    for (const char* page : {"/index.html", "/reminder.html"}) {
        auto served = table.serve(page);
        ASSERT_TRUE(served);
        // Scripts only by src, no <style> element: the policy allows neither inline.
        const std::string& html = served->body;
        std::size_t at = 0;
        // Each "<script" tag, up to its first '>', must load its code through src.
        while ((at = html.find("<script", at)) != std::string::npos) {
            const std::size_t end = html.find('>', at);
            EXPECT_NE(html.substr(at, end - at).find(" src="), std::string::npos) << page;
            at = end;
        }
        EXPECT_EQ(html.find("<style"), std::string::npos) << page;
    }
}

TEST(BuildContext, RefusesATableWithoutThePages) {
    static const unsigned char nothing[] = {0};
    // A table holding only the logo lacks the pages build_context needs.
    const AssetEntry only_logo[] = {{"/logo.svg", nothing, 1, 0}};
    auto built = build_context(only_logo);
    ASSERT_FALSE(built);
    // The error names the missing index page.
    EXPECT_NE(built.error().find("/index.html"), std::string::npos);
    auto real = build_context(embedded_assets());
    ASSERT_TRUE(real);
    // The real table yields one window, "main", created hidden with the width and minimum height
    // checked here.
    ASSERT_EQ(real->windows.size(), 1u);
    EXPECT_EQ(real->windows[0].label, "main");
    EXPECT_FALSE(real->windows[0].visible);
    EXPECT_EQ(real->windows[0].width, 1440);
    EXPECT_EQ(real->windows[0].min_height, 640);
}

}  // namespace
}  // namespace orvalis
