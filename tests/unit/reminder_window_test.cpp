/*
 * Runs the reminder window commands against the fake desktop and checks three things: the spec the
 * window is built from, the order of the build, theme, placement and show steps in the log, and
 * the arithmetic that places the window near the bottom-right of the primary work area. Placement
 * scales both the 392-wide logical size and a 16-pixel margin by the monitor's scale, and a fitted
 * height is clamped to 140..620. An existing window is brought back, not rebuilt, and a closed one
 * is built again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "system/reminder_window.h"
#include "support/host_test.h"
#include "system/window_theme.h"

namespace orvalis {
namespace {

using Log = std::vector<std::string>;

class ReminderWindowTest : public testing::CommandTest<register_reminder_window_commands> {};

TEST_F(ReminderWindowTest, NewWindowIsBuiltHiddenThemedPlacedThenShown) {
    EXPECT_EQ(run("open_reminder_window").payload, Json(nullptr));
    ASSERT_EQ(desktop.built.size(), 1u);
    const platform::WindowSpec& spec = desktop.built[0];
    EXPECT_EQ(spec.label, "reminder");
    EXPECT_EQ(spec.title, "orvalis - Lembretes");
    EXPECT_EQ(spec.page, "reminder.html");
    EXPECT_EQ(spec.width, 392);
    EXPECT_EQ(spec.height, 220);
    EXPECT_FALSE(spec.visible);
    EXPECT_FALSE(spec.decorations);
    EXPECT_FALSE(spec.resizable);
    EXPECT_FALSE(spec.minimizable);
    EXPECT_FALSE(spec.maximizable);
    EXPECT_TRUE(spec.always_on_top);
    EXPECT_FALSE(spec.skip_taskbar);
    EXPECT_FALSE(spec.center);
    EXPECT_TRUE(spec.shadow);
    // The window is built hidden so its colours, theme and position are set before show; 1512 =
    // 1920 - 392 - 16 and 804 = 1040 - 220 - 16 match a 1920x1040 work area at scale 1.
    EXPECT_EQ(desktop.take_log(), (Log{"build reminder", "background reminder 238,241,244,255",
                                       "view-background reminder 238,241,244,255", "theme reminder light",
                                       "position reminder 1512,804", "show reminder"}));
}

TEST_F(ReminderWindowTest, NewWindowFollowsTheThemeSetBefore) {
    system::set_window_theme(host, true);
    desktop.take_log();
    run("open_reminder_window");
    const Log log = desktop.take_log();
    // The three entries after the build show dark colours, which come from the theme set before
    // this open.
    EXPECT_EQ(Log(log.begin() + 1, log.begin() + 4), (Log{"background reminder 11,17,25,255",
                                                          "view-background reminder 11,17,25,255",
                                                          "theme reminder dark"}));
}

TEST_F(ReminderWindowTest, ExistingWindowComesBackWhereItWas) {
    desktop.windows.insert("reminder");
    desktop.minimized.insert("reminder");
    EXPECT_EQ(run("open_reminder_window").payload, Json(nullptr));
    // Nothing is built and no position entry appears, so the window keeps its place.
    EXPECT_EQ(desktop.take_log(), (Log{"show reminder", "unminimize reminder", "on-top reminder on"}));
    EXPECT_TRUE(desktop.built.empty());
    EXPECT_TRUE(desktop.minimized.empty());

    // Each step's failure is ignored.
    desktop.failing.insert("reminder");
    EXPECT_EQ(run("open_reminder_window").payload, Json(nullptr));
    EXPECT_EQ(desktop.take_log(), (Log{"show reminder", "unminimize reminder", "on-top reminder on"}));
}

TEST_F(ReminderWindowTest, BuildFailureIsTheAnswerAndNothingElseHappens) {
    desktop.build_failure = "webview creation failed";
    const Answer answer = run("open_reminder_window");
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, Json("webview creation failed"));
    // Only the build is logged, so nothing is tried after it fails, and its message becomes the
    // failed answer's payload.
    EXPECT_EQ(desktop.take_log(), Log{"build reminder"});
}

TEST_F(ReminderWindowTest, OpensArrivingTogetherBuildOneWindow) {
    std::vector<std::thread> threads;
    // Four threads open at once, and exactly one build is recorded.
    for (int i = 0; i < 4; ++i) threads.emplace_back([this] { EXPECT_TRUE(open_reminder_window(host).ok()); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(desktop.built.size(), 1u);
}

TEST_F(ReminderWindowTest, PlacementUsesThePrimaryWorkAreaAndItsScale) {
    struct Case {
        const char* name;
        platform::MonitorArea area;
        double height;
        std::string size;
        std::string position;
    };
    // Traced for 150 %: 392 x 1.5 = 588 and the margin is 16 x 1.5 = 24, so x = 1920 - 588 - 24 =
    // 1308 and y = 1040 - 330 - 24 = 686; in the truncated case 141.3 x 1.5 = 211.95 becomes 211,
    // so y = 1560 - 211 - 24 = 1325, while the size entry stays in logical units.
    const Case cases[] = {
        {"clamped up", {1.0, 0, 0, 1920, 1040}, 100, "392x140", "1512,884"},
        {"clamped down", {1.0, 0, 0, 1920, 1040}, 900, "392x620", "1512,404"},
        {"within the range", {1.0, 0, 0, 1920, 1040}, 300, "392x300", "1512,724"},
        {"150 %", {1.5, 0, 0, 1920, 1040}, 220, "392x220", "1308,686"},
        {"taskbar at the top", {1.0, 0, 40, 1920, 1040}, 220, "392x220", "1512,844"},
        {"primary monitor right of the origin", {2.0, 2560, 0, 3840, 2160}, 300, "392x300", "5584,1528"},
        {"products are truncated", {1.5, 0, 0, 2880, 1560}, 141.3, "392x141.3", "2268,1325"},
    };
    desktop.windows.insert("reminder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.monitor = c.area;
        EXPECT_EQ(run("fit_reminder_window", {{"height", c.height}}).payload, Json(nullptr));
        EXPECT_EQ(desktop.take_log(), (Log{"size reminder " + c.size, "position reminder " + c.position}));
    }
}

TEST_F(ReminderWindowTest, NewWindowOnAScaledMonitor) {
    desktop.monitor = platform::MonitorArea{1.5, 0, 0, 1920, 1040};
    run("open_reminder_window");
    const Log log = desktop.take_log();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[4], "position reminder 1308,686");
}

TEST_F(ReminderWindowTest, CornerArithmeticEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A height that is not a number counts as 0.
    WindowPoint corner = reminder_corner({1.0, 0, 0, 1920, 1040}, nan);
    // With the height taken as 0, y = 1040 - 0 - 16 = 1024, which shows that reminder_corner does
    // not apply the 140 minimum.
    EXPECT_EQ(corner.x, 1512);
    EXPECT_EQ(corner.y, 1024);
    // A product beyond 32 bits saturates; the sum then wraps as 32-bit arithmetic does.
    corner = reminder_corner({1.0, 0, 0, 1920, 1040}, 1e12);
    // 1e12 saturates to 2147483647, and 1040 - 2147483647 - 16 is computed in unsigned 32 bits
    // before being read as signed.
    EXPECT_EQ(corner.y, static_cast<std::int32_t>(1040u - 2147483647u - 16u));
}

TEST_F(ReminderWindowTest, WithoutAPrimaryMonitorTheWindowStays) {
    desktop.windows.insert("reminder");
    desktop.monitor.reset();
    run("fit_reminder_window", {{"height", 300}});
    // Without a primary monitor the size is still applied, but no position is set.
    EXPECT_EQ(desktop.take_log(), Log{"size reminder 392x300"});
}

TEST_F(ReminderWindowTest, FitAndCloseWithoutAWindowDoNothing) {
    EXPECT_EQ(run("fit_reminder_window", {{"height", 300}}).payload, Json(nullptr));
    EXPECT_EQ(run("close_reminder_window").payload, Json(nullptr));
    EXPECT_TRUE(desktop.take_log().empty());
    // A string height fails argument decoding, and the error names the argument, the command and
    // the expected f64.
    const Answer bad = run("fit_reminder_window", {{"height", "tall"}});
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.payload, Json("invalid args `height` for command `fit_reminder_window`: "
                                "invalid type: string \"tall\", expected f64"));
}

TEST_F(ReminderWindowTest, CloseAsksTheWindowToClose) {
    run("open_reminder_window");
    desktop.take_log();
    EXPECT_EQ(run("close_reminder_window").payload, Json(nullptr));
    EXPECT_EQ(desktop.take_log(), Log{"close reminder"});
    // Closing removes the window from the desktop's set, which is why the next open builds it
    // again.
    EXPECT_FALSE(desktop.windows.count("reminder"));
    // A closed window is built anew.
    run("open_reminder_window");
    EXPECT_EQ(desktop.built.size(), 2u);
}

}  // namespace
}  // namespace orvalis
