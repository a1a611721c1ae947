/*
 * Tests the system commands and helpers: export file naming and placement, external link
 * filtering, revealing paths, autostart through a registry-style run key plus a desktop entry, and
 * window theme application. Command tests run through a fixture with a temporary home and a
 * desktop double that logs each desktop action and can be told to fail selected ones. Pure helpers
 * such as sanitize_export_name, wants_byte_order_mark and open_external_link are checked directly
 * from case tables. Autostart tests read back both the stored registry data and the autostart
 * folder to count entries.
 */
#include <gtest/gtest.h>

#include "platform/desktop_entry.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "system/autostart.h"
#include "system/export_file.h"
#include "system/links.h"
#include "system/system_commands.h"
#include "system/window_theme.h"
#include "support/host_test.h"
#include "support/temp_home.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;
using testing::FakeDesktop;
using testing::read_file;
using testing::write_file;
using testing::TempHome;
using Log = std::vector<std::string>;

// Adds a temporary home to the command fixture so exports, the user-dirs file and autostart
// entries land under it.
class SystemTest : public testing::CommandTest<system::register_system_commands> {
protected:
    TempHome home;
};

// Letters and digits of any script survive, including accented, superscript and fraction
// characters, along with space, dot, underscore and hyphen; each other character, such as a slash,
// colon, tab, dash or emoji, becomes one underscore. Names are neither trimmed nor checked for
// dots here.
TEST(ExportNameTest, KeepsLettersDigitsAndFourMarksAndReplacesEveryOtherCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"Horas 2026/03: Cliente.csv", "Horas 2026_03_ Cliente.csv"},
        {"Notas de reunião — março.md", "Notas de reunião _ março.md"},
        {"Açúcar ÉÍÓÚ çãõ º ª ² ½.ics", "Açúcar ÉÍÓÚ çãõ º ª ² ½.ics"},
        {"/\\:*?\"<>|", "_________"},
        {"😀 a\tb", "_ a_b"},
        {"日本語 Ελληνικά русский ١٢٣", "日本語 Ελληνικά русский ١٢٣"},
        {"  spaced . name_-  ", "  spaced . name_-  "},
        {"..", ".."},
        {"", ""},
    };
    for (const auto& [given, expected] : cases) EXPECT_EQ(system::sanitize_export_name(given), expected) << given;
}

// The mark is wanted only when the name ends in lowercase ".csv" with something before it; other
// cases, a bare ".csv", a trailing dot and "csv" mid-name all fail.
TEST(ExportNameTest, ByteOrderMarkOnlyForTheExactExtensionCsv) {
    const std::pair<std::string, bool> cases[] = {
        {"horas.csv", true}, {"a.b.csv", true},    {"horas.CSV", false}, {"horas.Csv", false},
        {".csv", false},     {"horas.csv.md", false}, {"csv", false},    {"horas.csv.", false},
    };
    for (const auto& [name, mark] : cases) EXPECT_EQ(system::wants_byte_order_mark(name), mark) << name;
}

// The download folder comes from the user-dirs file with $HOME expanded; the answer is the written
// path, a second export of the same name overwrites the file, and an uppercase .CSV gets no mark.
// The documents folder is never made while downloads is usable.
TEST_F(SystemTest, ExportWritesIntoDownloadsWithTheMarkAndReplacesAnEarlierFile) {
    home.write_user_dirs("# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Transferências\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    const fs::path downloads = home.root / "Transferências";
    const Json args = {{"fileName", "Horas 2026/03: Cliente.csv"}, {"content", "a;b\n1;2\n"}};
    Answer first = run("export_file", args);
    ASSERT_TRUE(first.ok) << first.payload;
    EXPECT_EQ(first.payload, Json((downloads / "Horas 2026_03_ Cliente.csv").string()));
    EXPECT_EQ(read_file(downloads / "Horas 2026_03_ Cliente.csv"), "\xEF\xBB\xBF" "a;b\n1;2\n");

    Answer second = run("export_file", {{"fileName", "Horas 2026/03: Cliente.csv"}, {"content", "x"}});
    EXPECT_EQ(second.payload, first.payload);
    EXPECT_EQ(read_file(downloads / "Horas 2026_03_ Cliente.csv"), "\xEF\xBB\xBF" "x");

    Answer upper = run("export_file", {{"fileName", "horas.CSV"}, {"content", "x"}});
    ASSERT_TRUE(upper.ok);
    EXPECT_EQ(read_file(downloads / "horas.CSV"), "x");
    EXPECT_FALSE(fs::exists(home.root / "Docs"));
}

// With no download entry and a file named Downloads in the home, the export goes to the documents
// folder from the user-dirs file, whose escaped quotes become plain quotes in the path. With
// documents blocked too, the export fails with "unknown path" rather than using the desktop
// folder.
TEST_F(SystemTest, ExportFallsBackToDocumentsAndThenFails) {
    // Downloads can be neither read from the user dirs nor made in the home folder.
    write_file(home.root / "Downloads", "a file");
    home.write_user_dirs("XDG_DOCUMENTS_DIR=\"" + (home.root / "Meus \\\"Docs\\\"").string() + "\"\n");
    Answer answer = run("export_file", {{"fileName", "notas.md"}, {"content", "# Notas"}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(answer.payload, Json((home.root / "Meus \"Docs\"" / "notas.md").string()));
    EXPECT_EQ(read_file(home.root / "Meus \"Docs\"" / "notas.md"), "# Notas");

    write_file(home.root / "Documents", "a file");
    home.write_user_dirs("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    answer = run("export_file", {{"fileName", "notas.md"}, {"content", "# Notas"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, Json("unknown path"));
}

TEST_F(SystemTest, ExportWithoutAUserDirsFileWritesIntoTheHomeFoldersDownloads) {
    Answer answer = run("export_file", {{"fileName", "agenda.ics"}, {"content", "BEGIN:VCALENDAR"}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(answer.payload, Json((home.root / "Downloads" / "agenda.ics").string()));
    EXPECT_EQ(read_file(home.root / "Downloads" / "agenda.ics"), "BEGIN:VCALENDAR");
}

// Empty, "." and ".." all resolve to a directory rather than a file, so each fails with the
// system's text; the inner folder stays empty and Downloads holds only it, so nothing was written
// at either level.
TEST_F(SystemTest, ExportNamesThatNameTheFolderOrItsParentFailAndWriteNothing) {
    home.write_user_dirs("XDG_DOWNLOAD_DIR=\"$HOME/Downloads/inner\"\n");
    for (const std::string name : {"", ".", ".."}) {
        Answer answer = run("export_file", {{"fileName", name}, {"content", "x"}});
        EXPECT_FALSE(answer.ok) << name;
        EXPECT_EQ(answer.payload, Json("Is a directory")) << name;
    }
    EXPECT_TRUE(fs::is_directory(home.root / "Downloads/inner"));
    EXPECT_TRUE(fs::is_empty(home.root / "Downloads/inner"));
    EXPECT_EQ(std::distance(fs::directory_iterator(home.root / "Downloads"), fs::directory_iterator()), 1);
}

// A link is trimmed of ASCII and Unicode whitespace on both ends, then admitted only if it starts
// with one of the listed prefixes, matched in any letter case, and opened in its original case.
// Other schemes, empty or blank input, a single slash after https: and prefixes with extra leading
// letters are refused without touching the desktop.
TEST(LinkTest, OnlyTheThirteenPrefixesAreAdmittedTrimmedInTheirOwnCase) {
    struct Case {
        std::string link;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"https://meet.google.com/abc", "https://meet.google.com/abc"},
        {"  HTTPS://Example.com/Path  ", "HTTPS://Example.com/Path"},
        {"\t\nhttp://x\r\n", "http://x"},
        {"\u00A0MailTo:ana@example.pt\u3000", "MailTo:ana@example.pt"},
        {"tel:+351210000000", "tel:+351210000000"},
        {"msteams:/l/meetup-join/1", "msteams:/l/meetup-join/1"},
        {"zoommtg://zoom.us/join?confno=1", "zoommtg://zoom.us/join?confno=1"},
        {"ZOOMUS://x", "ZOOMUS://x"},
        {"webex://meet", "webex://meet"},
        {"webexteams://im?space=1", "webexteams://im?space=1"},
        {"ms-outlook://events", "ms-outlook://events"},
        {"outlookmail:compose", "outlookmail:compose"},
        {"sip:ana@example.pt", "sip:ana@example.pt"},
        {"slack://open", "slack://open"},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"", std::nullopt},
        {"   \t ", std::nullopt},
        {"app:outlook", std::nullopt},
        {"https:/one-slash", std::nullopt},
        {"xhttps://x", std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh desktop per case keeps each log to that case's single action.
        FakeDesktop desktop;
        Status status = system::open_external_link(desktop, c.link);
        if (c.opened) {
            EXPECT_TRUE(status.ok()) << c.link;
            EXPECT_EQ(desktop.take_log(), (Log{"open " + *c.opened})) << c.link;
        } else {
            ASSERT_FALSE(status.ok()) << c.link;
            EXPECT_EQ(status.error(), "Tipo de link não permitido");
            EXPECT_TRUE(desktop.take_log().empty()) << c.link;
        }
    }
}

// The pseudo link app:outlook, trimmed and in any case, starts a program instead of opening a URL;
// a start failure is answered with the desktop's own text, a longer name is refused like any
// unknown link, and ordinary links still go to open.
TEST_F(SystemTest, OpenLinkStartsOutlookForItsPseudoLinkOnly) {
    EXPECT_TRUE(run("open_link", {{"url", "  App:OUTLOOK \n"}}).ok);
    EXPECT_EQ(desktop.take_log(), (Log{"start outlook.exe"}));

    desktop.start_failure = "Failed to execute child process “outlook.exe” (No such file or directory)";
    Answer failed = run("open_link", {{"url", "app:outlook"}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.payload, Json(desktop.start_failure));
    // Clears the failed start from the log so the last check sees only the https open.
    desktop.take_log();

    Answer refused = run("open_link", {{"url", "app:outlookx"}});
    EXPECT_EQ(refused.payload, Json("Tipo de link não permitido"));
    EXPECT_TRUE(run("open_link", {{"url", " https://a.pt "}}).ok);
    EXPECT_EQ(desktop.take_log(), (Log{"open https://a.pt"}));
}

// With PATH pointing at an empty location, starting a program fails and the error names both the
// program and the system's reason.
TEST(StartProgramTest, AProgramThatIsNotOnThePathFailsWithTheSystemsText) {
    TempHome home;
    home.set_env("PATH", (home.root / "empty").string());
    Status status = platform::start_program("outlook.exe");
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find("outlook.exe"), std::string::npos) << status.error();
    EXPECT_NE(status.error().find("No such file or directory"), std::string::npos) << status.error();
}

// Enclosing and embedded quotes are stripped, and the rest is handed to the desktop as one
// argument without checking that it exists or is absolute, so shell characters pass through
// unchanged.
TEST_F(SystemTest, RevealRemovesQuotesAndPassesThePathOnAsOneUncheckedArgument) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ana/Downloads/Horas.csv", "/home/ana/Downloads/Horas.csv"},
        {"\"/tmp/a \"b\" c.csv\"", "/tmp/a b c.csv"},
        {"/does/not/exist; rm -rf ~", "/does/not/exist; rm -rf ~"},
        {"relative/x", "relative/x"},
    };
    for (const auto& [given, passed] : cases) {
        EXPECT_TRUE(run("reveal_path", {{"path", given}}).ok);
        EXPECT_EQ(desktop.take_log(), (Log{"reveal " + passed}));
    }
}

// Enabling twice must leave one text-typed value in the run key, holding the quoted executable
// path and --minimized, and one autostart entry whose Exec line desktop_exec builds from the same
// arguments.
TEST_F(SystemTest, AutostartOnTwiceKeepsOneValueAndOneEntry) {
    auto exe = platform::current_executable();
    ASSERT_TRUE(exe.ok());
    EXPECT_FALSE(run("get_autostart").payload.get<bool>());
    EXPECT_TRUE(run("set_autostart", {{"enabled", true}}).ok);
    EXPECT_TRUE(run("set_autostart", {{"enabled", true}}).ok);
    EXPECT_EQ(run("get_autostart").payload, Json(true));

    auto key = platform::RegistryKey::open(std::string(platform::run_key_path), platform::RegAccess::read);
    ASSERT_TRUE(key.ok());
    auto value = key->query("orvalis");
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value->type, platform::RegType::sz);
    EXPECT_EQ(value->text, "\"" + exe->string() + "\" --minimized");
    const Json stored = Json::parse(read_file(*platform::registry_file()));
    // Counts the values stored under the run key, which a second enable must not duplicate.
    EXPECT_EQ(stored[std::string(platform::run_key_path)].size(), 1u);

    const fs::path entry = home.config / "autostart/orvalis.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_NE(read_file(entry).find("\nExec=" + platform::desktop_exec({exe->string(), "--minimized"}) + "\n"),
              std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(home.config / "autostart"), fs::directory_iterator()), 1);
}

// Disabling succeeds even when neither key nor value exists, removes both the value and the
// desktop entry, and can be repeated.
TEST_F(SystemTest, AutostartOffRemovesValueAndEntryAndSucceedsWithNothingToRemove) {
    EXPECT_TRUE(run("set_autostart", {{"enabled", false}}).ok) << "no key and no value yet";
    EXPECT_TRUE(run("set_autostart", {{"enabled", true}}).ok);
    EXPECT_TRUE(run("set_autostart", {{"enabled", false}}).ok);
    EXPECT_EQ(run("get_autostart").payload, Json(false));
    EXPECT_FALSE(fs::exists(home.config / "autostart/orvalis.desktop"));
    EXPECT_TRUE(run("set_autostart", {{"enabled", false}}).ok);
}

// Only the stored value's type decides: each of the three text types counts as on even when its
// path points elsewhere, while numeric types count as off.
TEST_F(SystemTest, GetAutostartIsTrueExactlyForTextTypedValues) {
    struct Case {
        platform::RegValue value;
        bool on;
    };
    const Case cases[] = {
        {platform::RegValue::sz("\"/elsewhere/old copy/orvalisapp\" --minimized"), true},
        {platform::RegValue::expand_sz("%HOME%\\orvalisapp --minimized"), true},
        {platform::RegValue::multi_sz({"a", "b"}), true},
        {platform::RegValue::dword(1), false},
        {platform::RegValue::qword(1), false},
    };
    for (const Case& c : cases) {
        // The same value name is overwritten each case, so only the current case's type is seen.
        auto key = system::open_autostart_key(platform::RegAccess::all);
        ASSERT_TRUE(key.ok());
        ASSERT_TRUE(key->set("orvalis", c.value).ok());
        EXPECT_EQ(run("get_autostart").payload, Json(c.on));
    }
}

// A missing registry file and an unparseable one both read as off with success, but enabling over
// the unparseable file fails with the registry's corruption text.
TEST_F(SystemTest, GetAutostartIsFalseWhenTheKeyCannotBeOpened) {
    EXPECT_EQ(run("get_autostart").payload, Json(false));
    fs::create_directories(platform::registry_file()->parent_path());
    testing::write_file(*platform::registry_file(), "{ not json");
    Answer answer = run("get_autostart");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.payload, Json(false));
    Answer set = run("set_autostart", {{"enabled", true}});
    EXPECT_FALSE(set.ok);
    EXPECT_EQ(set.payload, Json("The configuration registry database is corrupt."));
}

// A wrongly typed argument fails in the dispatcher before any registry file is written.
TEST_F(SystemTest, AutostartBadArgumentsFailWithTheBridgeText) {
    Answer answer = run("set_autostart", {{"enabled", "yes"}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload,
              Json("invalid args `enabled` for command `set_autostart`: invalid type: string \"yes\", expected a boolean"));
    EXPECT_FALSE(fs::exists(*platform::registry_file()));
}

// Each listed window gets its frame background, then its web view background, then its theme, one
// window after another; the chosen theme is also stored in state.dark_theme.
TEST_F(SystemTest, WindowThemeIsStoredAndAppliedToEveryWindowWithAWebView) {
    desktop.windows = {"main", "reminder"};
    EXPECT_TRUE(run("set_window_theme", {{"dark", true}}).ok);
    EXPECT_TRUE(state.dark_theme.get());
    EXPECT_EQ(desktop.take_log(),
              (Log{"background main 11,17,25,255", "view-background main 11,17,25,255", "theme main dark",
                   "background reminder 11,17,25,255", "view-background reminder 11,17,25,255", "theme reminder dark"}));

    desktop.windows = {"main"};
    EXPECT_TRUE(run("set_window_theme", {{"dark", false}}).ok);
    EXPECT_FALSE(state.dark_theme.get());
    EXPECT_EQ(desktop.take_log(),
              (Log{"background main 238,241,244,255", "view-background main 238,241,244,255", "theme main light"}));
}

// When a window's background call fails its view background is skipped but its theme call still
// runs; a failed theme call is logged and ignored, and the command still answers null with success
// and stores the theme.
TEST_F(SystemTest, WindowThemeSkipsTheViewBackgroundWhenTheWindowsFailedAndIgnoresFailures) {
    desktop.windows = {"main", "reminder"};
    desktop.failing_ops = {"background main", "theme reminder"};
    Answer answer = run("set_window_theme", {{"dark", true}});
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.payload, nullptr);
    EXPECT_EQ(desktop.take_log(), (Log{"background main 11,17,25,255", "theme main dark",
                                       "background reminder 11,17,25,255", "view-background reminder 11,17,25,255",
                                       "theme reminder dark"}));
    EXPECT_TRUE(state.dark_theme.get());
}

}  // namespace
}  // namespace orvalis
