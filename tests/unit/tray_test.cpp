/*
 * Tests building the tray, the update_tray command, menu choices and pointer events against a fake
 * desktop that logs each platform call. SetUp builds the tray and discards its log, so each test
 * sees only the calls it caused. Updates go through the dispatcher. They are checked through the
 * log, the fake tray's texts and enabled flags, and the join link kept in state.tray_join_url,
 * which the join menu item opens when chosen.
 */
#include <gtest/gtest.h>

#include "app/app_icon.h"
#include "tray/tray.h"
#include "support/host_test.h"

namespace orvalis {
namespace {

using platform::TrayButton;
using platform::TrayPointer;
using testing::FakeDesktop;
using testing::FakeExecutor;
using testing::RecordingReply;
using Log = std::vector<std::string>;

// Builds long tooltips by concatenation. A count of zero or less gives the empty string.
std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// An update with every field set. Tests change one key of this baseline, and its link enables the
// join item.
Json full_update() {
    return {{"tooltip", "Próxima: Revisão às 10:00"},
            {"joinLabel", "Entrar: Revisão"},
            {"joinUrl", "https://meet.example/abc"},
            {"openLabel", "Open orvalis"},
            {"muteLabel", "Mute alerts for 1 hour"},
            {"quitLabel", "Quit"}};
}

class TrayTest : public testing::CommandTest<tray::register_tray_commands> {
protected:
    // The tray must be built before each test. Taking the log afterwards keeps the build's own
    // calls out of the tests' logs.
    void SetUp() override {
        ASSERT_TRUE(tray::build_tray(host));
        desktop.take_log();
    }

    struct Answer {
        bool ok;
        Json payload;
    };
    // Expects exactly one delivery, and copies ok and payload out so no reply object outlives the
    // call.
    Answer update(Json update) {
        auto reply = std::make_shared<RecordingReply>();
        EXPECT_TRUE(dispatcher.dispatch(host, {"update_tray", {{"update", std::move(update)}}, "main", reply}));
        EXPECT_EQ(reply->deliveries, 1);
        return {reply->ok, reply->payload};
    }

    // When the id is missing, the failed expectation is recorded and a static empty entry is
    // returned, so callers can read fields without dereferencing null.
    const platform::TrayMenuEntry& item(std::string_view id) {
        const platform::TrayMenuEntry* found = desktop.tray_item(id);
        EXPECT_NE(found, nullptr) << id;
        static const platform::TrayMenuEntry none;
        return found ? *found : none;
    }
};

TEST_F(TrayTest, BuiltWithTheSetUpTextsAndTheJoinItemDisabled) {
    ASSERT_TRUE(desktop.tray);
    EXPECT_EQ(desktop.tray->id, "main");
    EXPECT_EQ(desktop.tray->tooltip, "orvalis");
    // Comparing data pointers checks that the tray's image uses the app icon's bytes themselves,
    // not a copy.
    EXPECT_EQ(desktop.tray->image_png.data(), app_icon_png().data());
    EXPECT_EQ(desktop.tray->image_png.size(), app_icon_png().size());
    // Separators have an empty id and text and are enabled. The join item starts disabled with the
    // no-meetings text until an update brings a link.
    const std::vector<std::tuple<std::string, std::string, bool>> expected = {
        {"open", "Abrir orvalis", true},
        {"join", "Sem reuniões próximas", false},
        {"", "", true},
        {"mute", "Silenciar alertas durante 1 hora", true},
        {"", "", true},
        {"quit", "Sair", true},
    };
    std::vector<std::tuple<std::string, std::string, bool>> menu;
    for (const auto& entry : desktop.tray->menu) menu.emplace_back(entry.id, entry.text, entry.enabled);
    EXPECT_EQ(menu, expected);
    // The stored menu ids are the ones later menu choices are matched against.
    const auto items = state.tray_menu_items.get();
    ASSERT_TRUE(items);
    EXPECT_EQ((std::vector<std::string>{items->open, items->join, items->mute, items->quit}),
              (std::vector<std::string>{"open", "join", "mute", "quit"}));
}

// The log shows the order of the steps: tooltip, open text, join text, join enabled, mute text,
// quit text. The link is stored as well.
TEST_F(TrayTest, UpdateSetsEveryTextInOrderAndStoresTheLink) {
    const Answer answer = update(full_update());
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.payload, Json(nullptr));
    EXPECT_EQ(desktop.take_log(), (Log{"tray-tooltip main Próxima: Revisão às 10:00", "tray-text open Open orvalis",
                                       "tray-text join Entrar: Revisão", "tray-enabled join true",
                                       "tray-text mute Mute alerts for 1 hour", "tray-text quit Quit"}));
    EXPECT_EQ(state.tray_join_url.get(), std::optional<std::string>("https://meet.example/abc"));
}

TEST_F(TrayTest, TheTooltipKeepsItsFirst120Characters) {
    const std::string astral = "\xF0\x9F\x93\x85";  // U+1F4C5, four bytes and one character
    struct Case {
        const char* name;
        std::string tooltip;
        std::string shown;
    };
    // The cut counts characters, not bytes. "é" (two bytes) and the four-byte character each count
    // as one. A character that would be the 121st is dropped whole, never split.
    const Case cases[] = {
        {"200 characters", repeat("a", 200), repeat("a", 120)},
        {"exactly 120", repeat("b", 120), repeat("b", 120)},
        {"shorter", "Sem reuniões", "Sem reuniões"},
        {"empty", "", ""},
        {"characters, not bytes", repeat("é", 150), repeat("é", 120)},
        {"a character outside the basic plane counts as one", repeat("c", 119) + astral + repeat("d", 80),
         repeat("c", 119) + astral},
        {"one astral character past the cut", repeat("e", 120) + astral, repeat("e", 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json args = full_update();
        args["tooltip"] = c.tooltip;
        EXPECT_TRUE(update(args).ok);
        EXPECT_EQ(desktop.tray->tooltip, c.shown);
    }
}

// Any string link, even the empty one, enables the join item and is stored. Null or absent
// disables it and clears the stored link. The join text is set in every case, and an empty stored
// link opens nothing when chosen.
TEST_F(TrayTest, TheJoinLinkDecidesTheJoinItem) {
    struct Case {
        const char* name;
        Json join_url;  // a discarded value: the key left out
        bool enabled;
        std::optional<std::string> stored;
        Log opened_on_join;
    };
    const Case cases[] = {
        {"a link", "https://meet.example/x", true, "https://meet.example/x", {"open https://meet.example/x"}},
        {"the empty text enables, yet the link check opens nothing", "", true, "", {}},
        {"null", nullptr, false, std::nullopt, {}},
        {"absent", Json(Json::value_t::discarded), false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier link is set before each case, so a null or absent link has to clear it rather
        // than leave it.
        state.tray_join_url.set("https://earlier.example/");
        Json args = full_update();
        args["joinLabel"] = std::string("Entrar: ") + c.name;
        if (c.join_url.is_discarded()) {
            args.erase("joinUrl");
        } else {
            args["joinUrl"] = c.join_url;
        }
        EXPECT_TRUE(update(args).ok);
        EXPECT_EQ(item("join").text, std::string("Entrar: ") + c.name) << "the text is set in every case";
        EXPECT_EQ(item("join").enabled, c.enabled);
        EXPECT_EQ(state.tray_join_url.get(), c.stored);
        desktop.take_log();
        desktop.choose_tray_item("join");
        EXPECT_EQ(desktop.take_log(), c.opened_on_join);
    }
}

// The array's positions are read as tooltip, joinLabel, joinUrl, openLabel, muteLabel, quitLabel.
// The null at the third position therefore disables join.
TEST_F(TrayTest, AnUpdateInArrayFormReadsTheFieldsInDeclarationOrder) {
    EXPECT_TRUE(update(Json::array({"tip", "join", nullptr, "open", "mute", "quit"})).ok);
    EXPECT_EQ(desktop.tray->tooltip, "tip");
    EXPECT_EQ(item("open").text, "open");
    EXPECT_EQ(item("join").text, "join");
    EXPECT_FALSE(item("join").enabled);
    EXPECT_EQ(item("quit").text, "quit");
}

// Each rejected update reports the reader's text after the "update" prefix and changes nothing.
// There are no platform calls, the texts and join state stay as built, and the stored link is
// kept. The whole update is therefore read before any step runs.
TEST_F(TrayTest, BadUpdatesFailWithTheReadersTextAndChangeNothing) {
    state.tray_join_url.set("https://kept.example/");
    Json without_quit = full_update();
    without_quit.erase("quitLabel");
    Json number_tooltip = full_update();
    number_tooltip["tooltip"] = 5;
    Json number_link = full_update();
    number_link["joinUrl"] = 1;
    struct Case {
        Json update;
        std::string error;
    };
    const Case cases[] = {
        {without_quit, "invalid args `update` for command `update_tray`: missing field `quitLabel`"},
        {number_tooltip, "invalid args `update` for command `update_tray`: invalid type: integer `5`, expected a string"},
        {number_link, "invalid args `update` for command `update_tray`: invalid type: integer `1`, expected a string"},
        {"text", "invalid args `update` for command `update_tray`: invalid type: string \"text\", expected struct "
                 "TrayUpdate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update.dump());
        const Answer answer = update(c.update);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.payload, Json(c.error));
        EXPECT_TRUE(desktop.take_log().empty());
        EXPECT_EQ(desktop.tray->tooltip, "orvalis");
        EXPECT_EQ(item("quit").text, "Sair");
        EXPECT_FALSE(item("join").enabled);
        EXPECT_EQ(state.tray_join_url.get(), std::optional<std::string>("https://kept.example/"));
    }

    // A missing "update" key gets the dispatcher's own message instead of a reader error.
    auto reply = std::make_shared<RecordingReply>();
    dispatcher.dispatch(host, {"update_tray", Json::object(), "main", reply});
    EXPECT_EQ(reply->payload, Json("command update_tray missing required key update"));
}

// Four of the six platform steps fail, yet the reply still succeeds, all six calls are made, and
// the link is stored.
TEST_F(TrayTest, EachStepIsBestEffort) {
    desktop.failing_ops = {"tray-tooltip main", "tray-text open", "tray-enabled join", "tray-text mute"};
    const Answer answer = update(full_update());
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(desktop.take_log().size(), 6u) << "every step still ran";
    EXPECT_EQ(item("join").text, "Entrar: Revisão");
    EXPECT_EQ(item("quit").text, "Quit");
    EXPECT_EQ(state.tray_join_url.get(), std::optional<std::string>("https://meet.example/abc"));
}

// No tray was built here. update_tray makes no platform calls but still stores the link.
TEST(TrayWithoutIconTest, UpdateStillStoresTheLinkAndAnswersNull) {
    FakeDesktop desktop;
    FakeExecutor executor;
    AppState state{nullptr, false};
    Host host{desktop, state, executor};
    tray::TrayUpdate update;
    update.join_url = "https://meet.example/x";
    tray::update_tray(host, update);
    EXPECT_TRUE(desktop.take_log().empty());
    EXPECT_EQ(state.tray_join_url.get(), std::optional<std::string>("https://meet.example/x"));
}

// Open shows the main window. Mute and quit emit tray-action to the main page even while it is
// hidden. Quit also queues one delayed task. Join with no stored link, an unknown id and the empty
// id do nothing.
TEST_F(TrayTest, MenuChoices) {
    struct Case {
        const char* id;
        Log log;
        std::size_t delayed;
    };
    // The main window stays hidden: mute still reaches its page.
    const Case cases[] = {
        {"open", {"unminimize main", "show main", "focus main"}, 0},
        {"mute", {"emit main tray-action \"mute\""}, 0},
        {"quit", {"emit main tray-action \"quit\""}, 1},
        {"join", {}, 0},  // no link yet
        {"unknown", {}, 0},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        desktop.visible.clear();
        executor.delayed.clear();
        desktop.choose_tray_item(c.id);
        EXPECT_EQ(desktop.take_log(), c.log);
        EXPECT_EQ(executor.delayed.size(), c.delayed);
    }
    // Choosing quit queues its delayed task with a three-second delay.
    ASSERT_EQ(executor.delayed.size(), 0u);
    desktop.choose_tray_item("quit");
    ASSERT_EQ(executor.delayed.size(), 1u);
    EXPECT_EQ(executor.delayed[0].delay, std::chrono::seconds(3));
}

// Only a left-button release shows the main window. Presses, double clicks, other buttons, and
// enter, move and leave do nothing.
TEST_F(TrayTest, OnlyTheLeftButtonsReleaseShowsTheMainWindow) {
    struct Case {
        const char* name;
        TrayPointer kind;
        TrayButton button;
        bool shows;
    };
    const Case cases[] = {
        {"left release", TrayPointer::release, TrayButton::left, true},
        {"left press", TrayPointer::press, TrayButton::left, false},
        {"double click", TrayPointer::double_click, TrayButton::left, false},
        {"right press", TrayPointer::press, TrayButton::right, false},
        {"right release", TrayPointer::release, TrayButton::right, false},
        {"middle release", TrayPointer::release, TrayButton::middle, false},
        {"other release", TrayPointer::release, TrayButton::other, false},
        {"enter", TrayPointer::enter, TrayButton::left, false},
        {"move", TrayPointer::move, TrayButton::left, false},
        {"leave", TrayPointer::leave, TrayButton::left, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.tray_mouse(c.kind, c.button);
        const Log shown = {"unminimize main", "show main", "focus main"};
        EXPECT_EQ(desktop.take_log(), c.shows ? shown : Log{});
    }
}

}  // namespace
}  // namespace orvalis
