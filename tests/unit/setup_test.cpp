/*
 * Exercises the start-up steps inside a TempHome: copying documents from the former data folder,
 * moving the former autostart value, writing the toast icon and its identity, and the set-up that
 * ties these to the tray and a delayed fallback show. Results are read back from the file system
 * through listing, which gives a folder's contents as a map. They are also read from the emulated
 * registry through registry_value. Delayed tasks are captured by the executor and run by hand.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/app_icon.h"
#include "main/setup.h"
#include "platform/registry.h"
#include "support/host_test.h"
#include "system/toast.h"
#include "support/temp_home.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;
using platform::RegistryKey;
using platform::RegType;
using platform::RegValue;
using testing::read_file;
using testing::TempHome;
using testing::write_file;
using Log = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// What a folder holds: regular files with their content, "<dir>" for a folder and
// "<link>" for a symbolic link.
Files listing(const fs::path& folder) {
    Files files;
    // A missing folder lists as empty, which is how the cases below express "no data folder at
    // all".
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Links are checked first because is_directory and read_file follow them.
        if (entry.is_symlink()) {
            files[name] = "<link>";
        } else if (entry.is_directory()) {
            files[name] = "<dir>";
        } else {
            files[name] = read_file(entry.path());
        }
    }
    return files;
}

std::string icon_bytes() {
    const auto icon = app_icon_png();
    return std::string(reinterpret_cast<const char*>(icon.data()), icon.size());
}

class SetupTest : public testing::HostTest {
protected:
    fs::path data_dir() const { return home.data / "pt.orvalis.desktop"; }
    fs::path former_dir() const { return home.data / "pt.quillon.calendar"; }

    // A missing key and a missing value both become nullopt, so tests only see whether a value
    // could be read.
    std::optional<RegValue> registry_value(const std::string& key, const std::string& name) {
        auto opened = RegistryKey::open(key, platform::RegAccess::read);
        if (!opened) return std::nullopt;
        auto value = opened->query(name);
        if (!value) return std::nullopt;
        return *value;
    }

    TempHome home;
};

TEST(AppIconTest, IsA256By256PngWithAlpha) {
    const std::string png = icon_bytes();
    // 33 bytes is the 8-byte signature plus the IHDR chunk: a 4-byte length, a 4-byte type, 13
    // data bytes and a 4-byte CRC.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // IHDR data starts at byte 16 with the width and then the height, each a big-endian 32-bit
    // number; byte 25 is the colour type.
    EXPECT_EQ(be32(16), 256u);
    EXPECT_EQ(be32(20), 256u);
    EXPECT_EQ(png[25], 6) << "colour type RGBA";
}

TEST_F(SetupTest, LegacyDataMigration) {
    struct Case {
        const char* name;
        Files data_before;  // empty: no data folder at all
        Files former;
        Files data_after;
    };
    // Traced: the former icon in any letter case, sub-folders and links are never copied; a
    // settings.json already in the data folder stops every copy; otherwise only documents missing
    // from the data folder are copied.
    const Case cases[] = {
        {"documents copied, former icon in capitals, links and sub-folders not",
         {},
         {{"settings.json", "{\"old\":1}"}, {"notes.json", "[]"}, {"QUILLON.PNG", "png"}, {"sub", "<dir>"},
          {"link.json", "<link>"}},
         {{"settings.json", "{\"old\":1}"}, {"notes.json", "[]"}}},
        {"a data folder with settings blocks every copy",
         {{"settings.json", "{\"new\":1}"}},
         {{"settings.json", "{\"old\":1}"}, {"notes.json", "[]"}, {"state.json", "{}"}},
         {{"settings.json", "{\"new\":1}"}}},
        {"an existing document is kept, the others copied",
         {{"notes.json", "[\"mine\"]"}},
         {{"settings.json", "{\"old\":1}"}, {"notes.json", "[\"former\"]"}, {"quillon.png", "png"}},
         {{"settings.json", "{\"old\":1}"}, {"notes.json", "[\"mine\"]"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data_dir());
        fs::remove_all(former_dir());
        fs::create_directories(former_dir());
        for (const auto& [name, content] : c.former) {
            if (content == "<dir>") {
                fs::create_directories(former_dir() / name);
                write_file(former_dir() / name / "inner.json", "{}");
            } else if (content == "<link>") {
                // Each link points at the former notes.json, so it is a working link that must
                // still be skipped.
                fs::create_symlink(former_dir() / "notes.json", former_dir() / name);
            } else {
                write_file(former_dir() / name, content);
            }
        }
        // The data folder is made only when a case puts files in it, so an empty data_before means
        // the folder is absent.
        if (!c.data_before.empty()) fs::create_directories(data_dir());
        for (const auto& [name, content] : c.data_before) write_file(data_dir() / name, content);
        const Files former_before = listing(former_dir());

        migrate_legacy_data();

        EXPECT_EQ(listing(data_dir()), c.data_after);
        EXPECT_EQ(listing(former_dir()), former_before) << "the former folder is never changed";
    }
}

TEST_F(SetupTest, WithoutAFormerFolderTheIconStepStillMakesTheDataFolder) {
    migrate_legacy_data();
    // Migration with nothing to copy makes no data folder, so the folder seen after setup_app
    // comes from its icon step.
    EXPECT_FALSE(fs::exists(data_dir()));
    ASSERT_TRUE(setup_app(host, true));
    EXPECT_EQ(listing(data_dir()), (Files{{"orvalis.png", icon_bytes()}}));
}

TEST_F(SetupTest, LegacyAutostartValue) {
    const std::string run_key(platform::run_key_path);
    struct Case {
        const char* name;
        RegValue quillon;
        bool migrated;
    };
    // Every string type, multi_sz included, ends up as a plain sz value ending in --minimized;
    // dword and qword values are left as they were.
    const Case cases[] = {
        {"REG_SZ", RegValue::sz("\"C:\\quillon.exe\" --minimized"), true},
        {"REG_EXPAND_SZ", RegValue::expand_sz("%LOCALAPPDATA%\\quillon.exe"), true},
        {"REG_MULTI_SZ", RegValue::multi_sz({"quillon.exe"}), true},
        {"REG_DWORD", RegValue::dword(1), false},
        {"REG_QWORD", RegValue::qword(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.config);
        ASSERT_TRUE(RegistryKey::create(run_key)->set("Quillon", c.quillon));

        migrate_legacy_autostart();

        const auto quillon = registry_value(run_key, "Quillon");
        const auto orvalis = registry_value(run_key, "orvalis");
        if (c.migrated) {
            EXPECT_FALSE(quillon);
            ASSERT_TRUE(orvalis);
            EXPECT_EQ(orvalis->type, RegType::sz);
            EXPECT_TRUE(orvalis->text.ends_with(" --minimized")) << orvalis->text;
            EXPECT_TRUE(fs::exists(*platform::autostart_entry_file("orvalis")));
        } else {
            ASSERT_TRUE(quillon);
            EXPECT_EQ(quillon->type, c.quillon.type);
            EXPECT_EQ(quillon->number, 1u);
            EXPECT_FALSE(orvalis);
        }
    }
}

TEST_F(SetupTest, WithoutARunKeyNothingIsWritten) {
    migrate_legacy_autostart();
    // With no run key to read, migration does not even create the registry file.
    EXPECT_FALSE(fs::exists(*platform::registry_file()));
}

TEST_F(SetupTest, ToastIconIsRewrittenOnlyWhenMissingOrOfAnotherSize) {
    const fs::path icon = data_dir() / "orvalis.png";
    const std::string embedded = icon_bytes();

    EXPECT_EQ(system::write_toast_icon(), icon);
    EXPECT_EQ(read_file(icon), embedded) << "missing: written";

    // One byte short means the size differs, so the embedded icon is written back.
    write_file(icon, embedded.substr(0, embedded.size() - 1));
    EXPECT_EQ(system::write_toast_icon(), icon);
    EXPECT_EQ(read_file(icon), embedded) << "another size: replaced";

    // Same size with different bytes is kept, so only the size is compared.
    const std::string same_size(embedded.size(), 'x');
    write_file(icon, same_size);
    EXPECT_EQ(system::write_toast_icon(), icon);
    EXPECT_EQ(read_file(icon), same_size) << "the embedded size: kept";
}

TEST_F(SetupTest, ToastIdentityReplacesTheFormerKeyAndWritesTheDesktopEntry) {
    const std::string former = "Software\\Classes\\AppUserModelId\\pt.quillon.calendar";
    ASSERT_TRUE(RegistryKey::create(former)->set("DisplayName", RegValue::sz("Quillon")));
    ASSERT_TRUE(RegistryKey::create(former + "\\Sub")->set("x", RegValue::dword(1)));
    // This sibling key's name merely begins with the former one, and it must survive the removal
    // of the former key and its subkey.
    ASSERT_TRUE(RegistryKey::create("Software\\Classes\\AppUserModelId\\pt.quillon.calendar.other")
                    ->set("kept", RegValue::dword(1)));

    const fs::path icon = data_dir() / "orvalis.png";
    system::register_toast_app_id(icon);

    EXPECT_FALSE(RegistryKey::open(former, platform::RegAccess::read));
    EXPECT_FALSE(RegistryKey::open(former + "\\Sub", platform::RegAccess::read));
    EXPECT_TRUE(registry_value("Software\\Classes\\AppUserModelId\\pt.quillon.calendar.other", "kept"));
    const std::string key = "Software\\Classes\\AppUserModelId\\pt.orvalis.desktop";
    const std::map<std::string, std::string> expected = {
        {"DisplayName", "orvalis"}, {"IconUri", icon.string()}, {"IconBackgroundColor", "FF2C447F"}};
    for (const auto& [name, text] : expected) {
        const auto value = registry_value(key, name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->type, RegType::sz) << name;
        EXPECT_EQ(value->text, text) << name;
    }

    // The desktop entry is named after the identity with .desktop appended, inside the data
    // folder's applications directory.
    const std::string entry = read_file(home.data / "applications" / "pt.orvalis.desktop.desktop");
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\nName=orvalis\n")) << entry;
    EXPECT_NE(entry.find("\nIcon=" + icon.string() + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nExec="), std::string::npos) << entry;
}

TEST_F(SetupTest, WithoutADataFolderThereIsNoIconUri) {
    // A file where the data folder should be: it cannot be made.
    fs::create_directories(home.data);
    // A regular file at the data folder's path stops it being made, yet setup_app still succeeds;
    // only IconUri and the Icon line are dropped.
    write_file(data_dir(), "not a folder");

    ASSERT_TRUE(setup_app(host, true));

    const std::string key = "Software\\Classes\\AppUserModelId\\pt.orvalis.desktop";
    EXPECT_FALSE(registry_value(key, "IconUri"));
    EXPECT_TRUE(registry_value(key, "DisplayName"));
    EXPECT_TRUE(registry_value(key, "IconBackgroundColor"));
    const std::string entry = read_file(home.data / "applications" / "pt.orvalis.desktop.desktop");
    EXPECT_EQ(entry.find("Icon="), std::string::npos) << entry;
}

TEST_F(SetupTest, TheFallbackShowsAStillHiddenWindowAfterFiveSecondsWithoutFocus) {
    ASSERT_TRUE(setup_app(host, false));
    ASSERT_EQ(executor.delayed.size(), 1u);
    EXPECT_EQ(executor.delayed[0].delay, std::chrono::seconds(5));
    desktop.take_log();

    // Running the task stands for the five seconds passing, and main is still hidden, so it is
    // shown.
    executor.delayed[0].task();
    EXPECT_EQ(desktop.take_log(), (Log{"show main"}));

    // Shown by the page in the meantime: nothing to do.
    executor.delayed[0].task();
    EXPECT_TRUE(desktop.take_log().empty());

    // With main neither visible nor present, the task again does nothing, so a window that has
    // gone is tolerated.
    desktop.visible.clear();
    desktop.windows.clear();
    executor.delayed[0].task();
    EXPECT_TRUE(desktop.take_log().empty());
}

TEST_F(SetupTest, StartedMinimisedThereIsNoFallback) {
    ASSERT_TRUE(setup_app(host, true));
    EXPECT_TRUE(executor.delayed.empty());
    EXPECT_TRUE(desktop.visible.empty());
}

TEST_F(SetupTest, AFallbackThatCannotStartIsIgnored) {
    executor.threads_available = false;
    // Unlike begin_quit, which exits when no thread can run its delay, setup_app carries on
    // without the fallback.
    EXPECT_TRUE(setup_app(host, false));
}

TEST_F(SetupTest, OnlyAFailingTrayFailsTheSetUp) {
    desktop.tray_failure = "no notification area";
    const Status ready = setup_app(host, false);
    ASSERT_FALSE(ready);
    // The tray's error is returned with a prefix; the icon file shows the earlier steps ran, while
    // the empty delay list and unset menu items show the later ones did not.
    EXPECT_EQ(ready.error(), "Failed to setup app: no notification area");
    EXPECT_TRUE(executor.delayed.empty()) << "nothing runs after the tray";
    EXPECT_FALSE(state.tray_menu_items.get());
    EXPECT_TRUE(fs::exists(data_dir() / "orvalis.png")) << "the steps before it ran";
}

}  // namespace
}  // namespace orvalis
