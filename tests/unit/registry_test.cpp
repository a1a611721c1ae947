/*
 * Checks the platform layer's folder lookup, its file-backed emulation of registry keys and the
 * command-line helpers, each test running inside a TempHome. Known folders come from the user-dirs
 * file, or else from a folder under home that the lookup creates. Registry values are written
 * through RegistryKey, reopened and compared by type and content, and failures report the system's
 * error text. Values under the run key are also mirrored as autostart desktop entries, whose Exec
 * line follows the same quoting that desktop_exec is tested for.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/known_folders.h"
#include "platform/desktop_entry.h"
#include "platform/registry.h"
#include "support/temp_home.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;
using platform::RegAccess;
using platform::RegistryKey;
using platform::RegType;
using platform::RegValue;
using testing::read_file;
using testing::TempHome;
using testing::write_file;

TEST(KnownFoldersTest, UserDirsAreReadFromTheConfigurationFolderElseTheHomeFolderIsUsed) {
    TempHome home;
    const std::string fallback = (home.root / "Downloads").string();
    struct Case {
        std::optional<std::string> file;  // none: no user-dirs file
        std::string downloads;
    };
    // Traced: leading spaces and spaces around = are accepted, an escaped backslash becomes one, a
    // bare $HOME is the home itself, and the last of duplicate lines wins; a comment, another key,
    // an unquoted or relative value, $HOME not followed by / or the end, an open quote and a
    // longer key name all fall back.
    const Case cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Transfer\"\n", (home.root / "Transfer").string()},
        {"  XDG_DOWNLOAD_DIR = \"/srv/in\\\\box\"\n", "/srv/in\\box"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", home.root.string()},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", (home.root / "b").string()},
        // No usable entry: the home folder's Downloads.
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", fallback},
        {"# XDG_DOWNLOAD_DIR=\"$HOME/x\"\n", fallback},
        {"XDG_DOWNLOAD_DIR=relative\n", fallback},
        {"XDG_DOWNLOAD_DIR=\"relative\"\n", fallback},
        {"XDG_DOWNLOAD_DIR=\"$HOMEWORK\"\n", fallback},
        {"XDG_DOWNLOAD_DIR=\"$HOME/unterminated\n", fallback},
        {"XDG_DOWNLOAD_DIRS=\"$HOME/x\"\n", fallback},
        {std::nullopt, fallback},
    };
    for (const Case& c : cases) {
        // Removing Downloads before each case lets the is_directory check tell whether this lookup
        // made the fallback.
        fs::remove_all(home.root / "Downloads");
        if (c.file) {
            home.write_user_dirs(*c.file);
        } else {
            fs::remove(home.config / "user-dirs.dirs");
        }
        const std::string shown = c.file.value_or("(no file)");
        auto folder = platform::known_folder(platform::KnownFolder::downloads);
        ASSERT_TRUE(folder.ok()) << shown;
        EXPECT_EQ(folder->string(), c.downloads) << shown;
        // Only the fallback is made; an entry's folder is made by whoever writes into it.
        EXPECT_EQ(fs::is_directory(home.root / "Downloads"), c.downloads == fallback) << shown;
    }

    fs::remove(home.config / "user-dirs.dirs");
    EXPECT_EQ(*platform::known_folder(platform::KnownFolder::documents), home.root / "Documents");
    EXPECT_TRUE(fs::is_directory(home.root / "Documents"));
    // An absolute entry is returned as written, although the test never creates that folder.
    home.write_user_dirs("XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(*platform::known_folder(platform::KnownFolder::documents), fs::path("/srv/docs"));

    // A fallback that cannot be made is not resolved.
    fs::remove_all(home.root / "Documents");
    home.write_user_dirs("");
    // A regular file now sits where the Documents fallback would be made, so the folder cannot be
    // created and the lookup fails with "unknown path".
    write_file(home.root / "Documents", "a file");
    auto blocked = platform::known_folder(platform::KnownFolder::documents);
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "unknown path");
}

TEST(KnownFoldersTest, BaseFoldersIgnoreRelativeValuesAndNeedAHome) {
    TempHome home;
    // A relative XDG_CONFIG_HOME is treated like an unset one, and both give home/.config.
    home.set_env("XDG_CONFIG_HOME", "not/absolute");
    EXPECT_EQ(*platform::known_folder(platform::KnownFolder::config), home.root / ".config");
    home.set_env("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(*platform::known_folder(platform::KnownFolder::config), home.root / ".config");
    EXPECT_EQ(*platform::known_folder(platform::KnownFolder::data), home.data);
}

class RegistryTest : public ::testing::Test {
protected:
    TempHome home;
};

TEST_F(RegistryTest, ValuesKeepTheirTypesAcrossOpens) {
    {
        auto key = RegistryKey::create("Software\\Classes\\AppUserModelId\\pt.orvalis.desktop");
        ASSERT_TRUE(key.ok()) << key.error();
        ASSERT_TRUE(key->set("DisplayName", RegValue::sz("orvalis")).ok());
        ASSERT_TRUE(key->set("Path", RegValue::expand_sz("%HOME%\\x")).ok());
        ASSERT_TRUE(key->set("List", RegValue::multi_sz({"a", "", "ç"})).ok());
        ASSERT_TRUE(key->set("Count", RegValue::dword(0xFFFFFFFFu)).ok());
        ASSERT_TRUE(key->set("Big", RegValue::qword(1ull << 40)).ok());
        // Rewriting Count replaces the earlier all-ones dword, as the query for 7 below shows.
        ASSERT_TRUE(key->set("Count", RegValue::dword(7)).ok());
    }
    auto key = RegistryKey::open("Software\\Classes\\AppUserModelId\\pt.orvalis.desktop", RegAccess::read);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->query("DisplayName")->text, "orvalis");
    EXPECT_EQ(key->query("Path")->type, RegType::expand_sz);
    // The empty string and the non-ASCII item come back in place.
    EXPECT_EQ(key->query("List")->texts, (std::vector<std::string>{"a", "", "ç"}));
    EXPECT_EQ(key->query("Count")->type, RegType::dword);
    EXPECT_EQ(key->query("Count")->number, 7u);
    EXPECT_EQ(key->query("Big")->number, 1ull << 40);

    struct stat info {};
    // The backing file is readable and writable by its owner only.
    ASSERT_EQ(::stat(platform::registry_file()->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, MissingKeysAndValuesAndReadOnlyHandlesFailWithTheSystemsText) {
    auto missing = RegistryKey::open("Software\\Nothing", RegAccess::read);
    ASSERT_FALSE(missing.ok());
    // The errors are strerror texts: a missing key or value gives ENOENT, and writing or removing
    // through a read-only handle gives EACCES.
    EXPECT_EQ(missing.error(), "No such file or directory");

    ASSERT_TRUE(RegistryKey::create("Software\\K").ok());
    auto key = RegistryKey::open("Software\\K", RegAccess::read);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->query("absent").error(), "No such file or directory");
    EXPECT_EQ(key->set("v", RegValue::sz("x")).error(), "Permission denied");
    EXPECT_EQ(key->remove("v").error(), "Permission denied");
    auto writable = RegistryKey::create("Software\\K");
    EXPECT_EQ(writable->remove("absent").error(), "No such file or directory");
}

TEST_F(RegistryTest, UnknownOrMismatchedEntriesReadAsNone) {
    fs::create_directories(platform::registry_file()->parent_path());
    // Each entry is malformed in one way: a type that is not handled, dword data given as a
    // string, a dword of 2^32, which needs 33 bits, and a bare number instead of an object; each
    // still reads as type none.
    testing::write_file(*platform::registry_file(),
                        R"({"K": {"a": {"type": "REG_BINARY", "data": "00"}, "b": {"type": "REG_DWORD", "data": "1"},
                              "c": {"type": "REG_DWORD", "data": 4294967296}, "d": 5}})");
    auto key = RegistryKey::open("K", RegAccess::read);
    ASSERT_TRUE(key.ok());
    for (const char* name : {"a", "b", "c", "d"}) EXPECT_EQ(key->query(name)->type, RegType::none) << name;
}

TEST_F(RegistryTest, TextsThatAreNotUtf8AreRefused) {
    auto key = RegistryKey::create("K");
    ASSERT_TRUE(key.ok());
    // The 0xFF byte cannot start a UTF-8 sequence, so set fails with the EILSEQ text and the value
    // is not stored.
    EXPECT_EQ(key->set("v", RegValue::sz("\xFF")).error(), "Invalid or incomplete multibyte or wide character");
    EXPECT_FALSE(key->query("v").ok());
}

TEST_F(RegistryTest, RunValuesAreMirroredAsAutostartEntriesAndRemovedWithThem) {
    auto run = RegistryKey::create(std::string(platform::run_key_path));
    ASSERT_TRUE(run.ok());
    ASSERT_TRUE(run->set("orvalis", RegValue::sz("\"/opt/my apps/orvalis$1/orvalisapp\" --minimized")).ok());
    const fs::path entry = home.config / "autostart/orvalis.desktop";
    // The space forces quotes, and the $ inside them comes out in the file as \\$: one backslash
    // escapes it within the quotes, and that backslash is doubled again by the entry's string
    // escaping.
    EXPECT_EQ(read_file(entry),
              "[Desktop Entry]\nType=Application\nName=orvalis\n"
              "Exec=\"/opt/my apps/orvalis\\\\$1/orvalisapp\" --minimized\n");

    // A value of another type starts nothing, so it has no entry.
    ASSERT_TRUE(run->set("orvalis", RegValue::dword(1)).ok());
    EXPECT_FALSE(fs::exists(entry));
    ASSERT_TRUE(run->set("orvalis", RegValue::sz("/usr/bin/orvalisapp")).ok());
    ASSERT_TRUE(run->remove("orvalis").ok());
    EXPECT_FALSE(fs::exists(entry));

    // Names cannot leave the autostart folder.
    ASSERT_TRUE(run->set("../../evil", RegValue::sz("/bin/true")).ok());
    // The leading dot and both slashes are percent-encoded, so the file stays inside autostart.
    EXPECT_TRUE(fs::exists(home.config / "autostart/%2E.%2F..%2Fevil.desktop"));
    EXPECT_FALSE(fs::exists(home.root / "evil.desktop"));

    // Other keys are not mirrored.
    auto other = RegistryKey::create("Software\\Other");
    ASSERT_TRUE(other->set("x", RegValue::sz("/bin/true")).ok());
    EXPECT_FALSE(fs::exists(home.config / "autostart/x.desktop"));
}

TEST(CommandLineTest, WindowsCommandLinesSplitAsTheSystemSplitsThem) {
    // Traced: a quoted first argument ends at its closing quote and keeps its backslash; later,
    // two backslashes before a quote give one and the quote opens a section, one backslash gives a
    // literal quote, "" inside quotes gives a quote, and backslashes not before a quote stay as
    // they are.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"\"C:\\Program Files\\orvalis\\orvalis.exe\" --minimized",
         {"C:\\Program Files\\orvalis\\orvalis.exe", "--minimized"}},
        {"/usr/bin/orvalisapp", {"/usr/bin/orvalisapp"}},
        {"\"/a dir\\\" x", {"/a dir\\", "x"}},
        {"p a\\\\\"b c\" d", {"p", "a\\b c", "d"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p  \t a\\\\b  ", {"p", "a\\\\b"}},
    };
    for (const auto& [line, arguments] : cases) EXPECT_EQ(platform::split_command_line(line), arguments) << line;
}

TEST(CommandLineTest, ExecArgumentsAreQuotedAsDesktopEntriesAsk) {
    // Plain arguments stay bare; a space, an apostrophe or parentheses bring double quotes, as
    // does the case with " ` $ and \, each of which gets a backslash inside them; % is doubled,
    // and an empty argument becomes "".
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/usr/bin/orvalisapp", "--minimized"}, "/usr/bin/orvalisapp --minimized"},
        {{"/opt/my apps/orvalisapp", "--minimized"}, "\"/opt/my apps/orvalisapp\" --minimized"},
        {{"/a\"b`c$d\\e"}, "\"/a\\\"b\\`c\\$d\\\\e\""},
        {{"/100%/x"}, "/100%%/x"},
        {{"/o'k (1)"}, "\"/o'k (1)\""},
        {{"/x", ""}, "/x \"\""},
    };
    for (const auto& [arguments, exec] : cases) EXPECT_EQ(platform::desktop_exec(arguments), exec) << exec;
}

}  // namespace
}  // namespace orvalis
