/*
 * Drives the quit and window-showing commands against a FakeDesktop and FakeExecutor, then checks
 * the desktop's action log, its recorded exit codes and the delayed tasks handed to the executor.
 * Closing main either hides it or, with close-to-tray off, tells the page to quit and schedules an
 * exit three seconds later, which each test runs by hand. Close requests for other windows go back
 * to the desktop. When no thread can run the delay, the process exits at once.
 */
#include <gtest/gtest.h>

#include "app/app_commands.h"
#include "support/host_test.h"

namespace orvalis {
namespace {

using testing::FakeDesktop;
using testing::FakeExecutor;
using testing::RecordingReply;
using Log = std::vector<std::string>;

class QuitFlowTest : public testing::CommandTest<register_app_commands> {
protected:
    // Sends the command as if from the main window and keeps only the reply's payload, leaving its
    // ok flag unchecked.
    Json run(const std::string& name, Json args = Json::object()) {
        auto reply = std::make_shared<RecordingReply>();
        dispatcher.dispatch(host, {name, std::move(args), "main", reply});
        return reply->payload;
    }
};

TEST_F(QuitFlowTest, ShowMainWindowUnminimisesShowsAndFocusesInOrder) {
    show_main_window(desktop);
    EXPECT_EQ(desktop.take_log(), (Log{"unminimize main", "show main", "focus main"}));
}

TEST_F(QuitFlowTest, ShowMainWindowIgnoresFailuresAndAMissingWindow) {
    // Every operation on main fails, yet all three steps are still tried in order; with no windows
    // at all, none is tried.
    desktop.failing.insert("main");
    show_main_window(desktop);
    EXPECT_EQ(desktop.take_log(), (Log{"unminimize main", "show main", "focus main"}));
    desktop.windows.clear();
    show_main_window(desktop);
    EXPECT_TRUE(desktop.take_log().empty());
}

// Nothing is set beforehand, so close-to-tray is on by default.
TEST_F(QuitFlowTest, CloseWithCloseToTrayHidesAndKeepsRunning) {
    EXPECT_TRUE(handle_window_event(host, "main", platform::WindowEvent::close_requested));
    EXPECT_EQ(desktop.take_log(), (Log{"hide main"}));
    EXPECT_TRUE(executor.delayed.empty());
    EXPECT_TRUE(desktop.exits.empty());
}

TEST_F(QuitFlowTest, CloseWithoutCloseToTrayAsksThePageAndExitsAfterThreeSeconds) {
    run("set_close_to_tray", {{"enabled", false}});
    EXPECT_TRUE(handle_window_event(host, "main", platform::WindowEvent::close_requested));
    EXPECT_EQ(desktop.take_log(), (Log{"emit main tray-action \"quit\""}));
    ASSERT_EQ(executor.delayed.size(), 1u);
    EXPECT_EQ(executor.delayed[0].delay, std::chrono::seconds(3));
    EXPECT_TRUE(desktop.exits.empty());
    // Running the captured task by hand plays the part of the three seconds passing; only then is
    // exit code 0 recorded.
    executor.delayed[0].task();
    EXPECT_EQ(desktop.exits, (std::vector<int>{0}));
}

TEST_F(QuitFlowTest, EveryQuitRequestStartsItsOwnTimerAndAFailedEventIsIgnored) {
    // The emit to main fails, yet each begin_quit still schedules its own timer, so two calls
    // leave two pending exits.
    desktop.failing.insert("main");
    begin_quit(host);
    begin_quit(host);
    EXPECT_EQ(executor.delayed.size(), 2u);
}

TEST_F(QuitFlowTest, OtherWindowsAndEventsAreLeftToTheDesktop) {
    state.close_to_tray.set(false);
    EXPECT_FALSE(handle_window_event(host, "reminder", platform::WindowEvent::close_requested));
    EXPECT_TRUE(desktop.take_log().empty());
    EXPECT_TRUE(executor.delayed.empty());
}

TEST_F(QuitFlowTest, QuitAppExitsAtOnce) {
    EXPECT_EQ(run("quit_app"), nullptr);
    EXPECT_EQ(desktop.exits, (std::vector<int>{0}));
    EXPECT_TRUE(executor.delayed.empty());
}

TEST_F(QuitFlowTest, AppReadyShowsUnlessStartedMinimised) {
    run("app_ready");
    run("app_ready");
    EXPECT_EQ(desktop.take_log(), (Log{"unminimize main", "show main", "focus main", "unminimize main", "show main",
                                       "focus main"}));

    // The second argument set to true gives the state this test treats as a minimised start, and
    // app_ready then succeeds but shows nothing.
    AppState minimized{nullptr, true};
    Host quiet{desktop, minimized, executor};
    auto reply = std::make_shared<RecordingReply>();
    dispatcher.dispatch(quiet, {"app_ready", Json::object(), "main", reply});
    EXPECT_TRUE(reply->ok);
    EXPECT_TRUE(desktop.take_log().empty());
}

TEST_F(QuitFlowTest, FocusMainAndASecondStartShowTheWindowEvenWhenMinimised) {
    AppState minimized{nullptr, true};
    Host quiet{desktop, minimized, executor};
    // Both paths ignore the minimised start: the second instance and a focus_main sent from the
    // reminder window each show main.
    on_second_instance(quiet);
    auto reply = std::make_shared<RecordingReply>();
    dispatcher.dispatch(quiet, {"focus_main", Json::object(), "reminder", reply});
    EXPECT_EQ(desktop.take_log(), (Log{"unminimize main", "show main", "focus main", "unminimize main", "show main",
                                       "focus main"}));
}

TEST(QuitFlowDeathTest, NoThreadForTheDelayEndsTheProcessAtOnce) {
    // The threadsafe style runs the death statement in a freshly started copy of the test binary
    // rather than a plain fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeDesktop desktop;
    FakeExecutor executor;
    executor.threads_available = false;
    AppState state{nullptr, false};
    Host host{desktop, state, executor};
    EXPECT_EXIT(begin_quit(host), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvalis
