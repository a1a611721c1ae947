/*
 * Tests the global-hotkey commands against a fake desktop: set_global_hotkeys registers or
 * unregisters the two table shortcuts and answers with the names it could not register, and
 * handle_global_shortcut turns presses into showing or hiding the main window or opening the
 * stored join link. The fixture's set helper dispatches the command, runs the posted work by hand
 * and checks for exactly one successful answer; press feeds a shortcut straight into the handler.
 * take_log empties the fake's log, so each assertion sees only the calls since the last read.
 */
#include <gtest/gtest.h>

#include "hotkeys/hotkeys.h"
#include "support/host_test.h"

namespace orvalis {
namespace {

using testing::RecordingReply;
using Log = std::vector<std::string>;
using platform::ShortcutState;

// Expected ids of the two table entries; the tests also seed held_elsewhere with them to make a
// registration fail.
constexpr std::uint32_t id_m = 589855;
constexpr std::uint32_t id_j = 589852;

class HotkeysTest : public testing::CommandTest<hotkeys::register_hotkey_commands> {
protected:
    // Returns the command's payload, the array of shortcut names that failed; the delivery counts
    // make an answer given before the run, or given twice, fail the test.
    Json set(bool enabled) {
        auto reply = std::make_shared<RecordingReply>();
        EXPECT_TRUE(dispatcher.dispatch(host, {"set_global_hotkeys", {{"enabled", enabled}}, "main", reply}));
        // Asynchronous: nothing happens until the worker runs it.
        EXPECT_EQ(reply->deliveries, 0);
        executor.run_posted();
        EXPECT_EQ(reply->deliveries, 1);
        EXPECT_TRUE(reply->ok);
        return reply->payload;
    }

    // Pressed is the default because releases are expected to be ignored.
    void press(const platform::Shortcut& shortcut, ShortcutState state = ShortcutState::pressed) {
        hotkeys::handle_global_shortcut(host, shortcut, state);
    }
};

TEST_F(HotkeysTest, TableIdsAreTheFacilitysOwn) {
    EXPECT_EQ(hotkeys::toggle_window_shortcut().id, id_m);
    EXPECT_EQ(hotkeys::join_meeting_shortcut().id, id_j);
}

TEST_F(HotkeysTest, RegistrationAnswersWhatFailedInTableOrder) {
    struct Case {
        const char* name;
        std::set<std::uint32_t> held;
        Json answer;
        std::set<std::uint32_t> registered;
    };
    // Answers use display names such as Ctrl+Alt+M in table order, while the log uses the
    // platform's <Ctrl><Alt> form; registered is what the fake holds afterwards.
    const Case cases[] = {
        {"all free", {}, Json::array(), {id_m, id_j}},
        {"M held elsewhere", {id_m}, Json{"Ctrl+Alt+M"}, {id_j}},
        {"J held elsewhere", {id_j}, Json{"Ctrl+Alt+J"}, {id_m}},
        {"both held", {id_m, id_j}, Json{"Ctrl+Alt+M", "Ctrl+Alt+J"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.held_elsewhere = c.held;
        // Cleared so each case starts with nothing registered and both shortcuts are tried.
        desktop.shortcuts.clear();
        EXPECT_EQ(set(true), c.answer);
        EXPECT_EQ(desktop.shortcuts, c.registered);
        // M is always tried first, J always tried too.
        EXPECT_EQ(desktop.take_log(), (Log{"register <Ctrl><Alt>M", "register <Ctrl><Alt>J"}));
    }
}

TEST_F(HotkeysTest, RegistrationIsIdempotentAndDisablingUnregisters) {
    // Disabling when nothing is registered makes no desktop call.
    EXPECT_EQ(set(false), Json::array());
    EXPECT_TRUE(desktop.take_log().empty());

    EXPECT_EQ(set(true), Json::array());
    desktop.take_log();
    // A second enable with both already registered makes no call either.
    EXPECT_EQ(set(true), Json::array());
    EXPECT_TRUE(desktop.take_log().empty());

    EXPECT_EQ(set(false), Json::array());
    EXPECT_EQ(desktop.take_log(), (Log{"unregister <Ctrl><Alt>M", "unregister <Ctrl><Alt>J"}));
    EXPECT_TRUE(desktop.shortcuts.empty());

    // A shortcut that failed before is tried again; the one registered is left.
    desktop.held_elsewhere = {id_m};
    EXPECT_EQ(set(true), Json{"Ctrl+Alt+M"});
    desktop.take_log();
    // Once M is free, the retry succeeds and the answer is empty.
    desktop.held_elsewhere.clear();
    EXPECT_EQ(set(true), Json::array());
    EXPECT_EQ(desktop.take_log(), Log{"register <Ctrl><Alt>M"});
}

TEST_F(HotkeysTest, JoinOpensTheStoredLinkOrTellsThePage) {
    press(hotkeys::join_meeting_shortcut());
    // With no stored link the page is told through a tray-action event carrying nolink.
    EXPECT_EQ(desktop.take_log(), Log{"emit main tray-action \"nolink\""});

    state.tray_join_url.set("https://meet.example/abc");
    press(hotkeys::join_meeting_shortcut());
    EXPECT_EQ(desktop.take_log(), Log{"open https://meet.example/abc"});

    // A refused link is dropped without telling the page.
    state.tray_join_url.set("file:///etc/passwd");
    press(hotkeys::join_meeting_shortcut());
    EXPECT_TRUE(desktop.take_log().empty());
}

TEST_F(HotkeysTest, ToggleHidesOnlyAWindowTheUserIsLookingAt) {
    // Bringing the window forward unminimises, shows and focuses it, in that order.
    const Log shown = {"unminimize main", "show main", "focus main"};
    struct Case {
        const char* name;
        bool visible;
        bool minimized;
        bool focused;
        Log log;
    };
    // Only a window that is visible, not minimised and focused is hidden; a minimised one counts
    // as not looked at even when the fake also marks it visible and focused.
    const Case cases[] = {
        {"in front and focused", true, false, true, {"hide main"}},
        {"hidden", false, false, false, shown},
        {"visible behind another window", true, false, false, shown},
        {"minimised", true, true, true, shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.visible.clear();
        desktop.minimized.clear();
        desktop.focused.clear();
        if (c.visible) desktop.visible.insert("main");
        if (c.minimized) desktop.minimized.insert("main");
        if (c.focused) desktop.focused.insert("main");
        press(hotkeys::toggle_window_shortcut());
        EXPECT_EQ(desktop.take_log(), c.log);
    }

    // With no main window at all, the toggle does nothing.
    desktop.windows.clear();
    press(hotkeys::toggle_window_shortcut());
    EXPECT_TRUE(desktop.take_log().empty());
}

TEST_F(HotkeysTest, ReleasesAndOtherShortcutsDoNothing) {
    desktop.visible.insert("main");
    desktop.focused.insert("main");
    press(hotkeys::toggle_window_shortcut(), ShortcutState::released);
    press(hotkeys::join_meeting_shortcut(), ShortcutState::released);
    platform::Shortcut other = hotkeys::toggle_window_shortcut();
    // Changing the modifiers or the id makes a shortcut match neither table entry, so neither
    // press acts.
    other.modifiers = hotkeys::modifier_control;
    press(other);
    other = hotkeys::join_meeting_shortcut();
    other.id = 42;
    press(other);
    EXPECT_TRUE(desktop.take_log().empty());
}

}  // namespace
}  // namespace orvalis
