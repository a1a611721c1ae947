/*
 * Tests the show_toast command and the toast activation handler against a fake desktop and an
 * executor whose delayed tasks run only when a test asks. Each request goes through the dispatcher
 * with a recording reply. The tests check that the reply arrives before any toast exists, then run
 * the queued toast tasks and inspect what the fake desktop recorded: title, body, flags, image and
 * buttons. Other tests cover rejected requests, whether the icon file is present, activation by
 * button argument, a failure while showing, and the path taken when no thread is available.
 */
#include <gtest/gtest.h>

#include "main/setup.h"
#include "storage/store_files.h"
#include "support/host_test.h"
#include "support/temp_home.h"
#include "system/toast.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;
using testing::RecordingReply;
using testing::TempHome;
using Log = std::vector<std::string>;
using Buttons = std::vector<std::pair<std::string, std::string>>;

class ToastTest : public testing::CommandTest<system::register_toast_commands> {
protected:
    // Each reply is kept in the fixture's vector, so the returned reference stays valid after this
    // call and after later calls. The request goes under the "req" key for the "main" window, and
    // dispatch must return true.
    RecordingReply& call(Json req) {
        auto reply = std::make_shared<RecordingReply>();
        replies.push_back(reply);
        EXPECT_TRUE(dispatcher.dispatch(host, {"show_toast", Json{{"req", std::move(req)}}, "main", reply}));
        return *reply;
    }

    // Runs the toast threads that show_toast started.
    void run_toast_threads() {
        // std::exchange empties the queue before the loop, so a task that queues more work does
        // not grow the vector being walked. A later call then runs only the tasks queued since.
        auto delayed = std::exchange(executor.delayed, {});
        for (auto& task : delayed) task.task();
    }

    fs::path icon_path() { return *storage::ensure_data_dir() / system::toast_icon_file; }

    // Flattens the buttons into (caption, argument) pairs, so a single EXPECT_EQ compares the
    // whole list, order included.
    static Buttons buttons(const platform::ToastContent& content) {
        Buttons out;
        for (const auto& button : content.buttons) out.emplace_back(button.caption, button.argument);
        return out;
    }

    TempHome home;
    std::vector<std::shared_ptr<RecordingReply>> replies;
};

TEST_F(ToastTest, ContentFollowsTheRequest) {
    struct Case {
        const char* name;
        Json req;
        bool silent;
        bool reminder_scenario;
        Buttons buttons;
    };
    // Null acts as if the key were absent. A string joinUrl, even an empty one, adds the join
    // button ahead of the open button. The default captions are "Entrar" and "Abrir". Keys are
    // matched case-sensitively, so "joinurl" adds nothing.
    const Case cases[] = {
        {"title and body only", {{"title", "Reunião"}, {"body", "10:00"}}, false, false, {{"Abrir", "open"}}},
        {"empty join link still adds the join button",
         {{"title", "t"}, {"body", "b"}, {"joinUrl", ""}},
         false,
         false,
         {{"Entrar", "join"}, {"Abrir", "open"}}},
        {"silent and persistent",
         {{"title", "t"}, {"body", "b"}, {"silent", true}, {"persistent", true}},
         true,
         true,
         {{"Abrir", "open"}}},
        {"null captions fall back",
         {{"title", "t"}, {"body", "b"}, {"joinUrl", "https://meet.example/a"}, {"joinLabel", nullptr},
          {"openLabel", nullptr}, {"silent", nullptr}, {"persistent", nullptr}},
         false,
         false,
         {{"Entrar", "join"}, {"Abrir", "open"}}},
        {"own captions, false flags",
         {{"title", "t"}, {"body", "b"}, {"joinUrl", "https://meet.example/a"}, {"joinLabel", "Join"},
          {"openLabel", "Open"}, {"silent", false}, {"persistent", false}},
         false,
         false,
         {{"Join", "join"}, {"Open", "open"}}},
        {"null join link adds no join button",
         {{"title", "t"}, {"body", "b"}, {"joinUrl", nullptr}, {"joinLabel", "Join"}},
         false,
         false,
         {{"Abrir", "open"}}},
        {"unknown keys are ignored",
         {{"title", "t"}, {"body", "b"}, {"urgent", true}, {"joinurl", "https://x.example"}},
         false,
         false,
         {{"Abrir", "open"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReply& reply = call(c.req);
        // Answered before the toast exists.
        EXPECT_EQ(reply.deliveries, 1);
        EXPECT_TRUE(reply.ok);
        // A null payload is the success answer. The toast itself is only produced by the delayed
        // task.
        EXPECT_EQ(reply.payload, Json(nullptr));
        EXPECT_TRUE(desktop.toasts.empty());
        run_toast_threads();
        ASSERT_EQ(desktop.toasts.size(), 1u);
        const platform::ToastContent& content = desktop.toasts[0].content;
        EXPECT_EQ(content.app_id, "pt.orvalis.desktop");
        EXPECT_EQ(content.title, c.req["title"]);
        EXPECT_EQ(content.body, c.req["body"]);
        // No icon file was written in this test, so no image is expected.
        EXPECT_FALSE(content.image.has_value());
        EXPECT_EQ(content.silent, c.silent);
        EXPECT_EQ(content.reminder_scenario, c.reminder_scenario);
        EXPECT_EQ(buttons(content), c.buttons);
        // Cleared so that index 0 belongs to the next case's toast.
        desktop.toasts.clear();
    }
}

// The image path is set only if the icon file exists when the toast task runs, not when the
// command answered.
TEST_F(ToastTest, IconFileIsTheImageOnlyWhileItExists) {
    testing::write_file(icon_path(), "png");
    call({{"title", "t"}, {"body", "b"}});
    run_toast_threads();
    ASSERT_EQ(desktop.toasts.size(), 1u);
    EXPECT_EQ(desktop.toasts[0].content.image, icon_path().string());
    EXPECT_EQ(desktop.toasts[0].content.image_alt, "orvalis");

    // Deleted after the command answered but before the toast was built.
    call({{"title", "t"}, {"body", "b"}});
    // Removed after the command has answered, so the existence check must happen inside the
    // delayed task.
    fs::remove(icon_path());
    run_toast_threads();
    ASSERT_EQ(desktop.toasts.size(), 2u);
    EXPECT_FALSE(desktop.toasts[1].content.image.has_value());
}

// Reader errors are prefixed with the argument and command names, and the reply fails. A
// non-object request is reported as expecting struct ToastRequest.
TEST_F(ToastTest, BadRequestsFailWithTheReadersText) {
    const std::pair<Json, std::string> cases[] = {
        {{{"body", "b"}}, "invalid args `req` for command `show_toast`: missing field `title`"},
        {{{"title", "t"}}, "invalid args `req` for command `show_toast`: missing field `body`"},
        {{{"title", "t"}, {"body", "b"}, {"silent", "yes"}},
         "invalid args `req` for command `show_toast`: invalid type: string \"yes\", expected a boolean"},
        {{{"title", 3}, {"body", "b"}},
         "invalid args `req` for command `show_toast`: invalid type: integer `3`, expected a string"},
        {"text",
         "invalid args `req` for command `show_toast`: invalid type: string \"text\", expected struct ToastRequest"},
    };
    for (const auto& [req, text] : cases) {
        RecordingReply& reply = call(req);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.payload, Json(text));
    }
    // A request without the "req" key is rejected with a different message, before any reading
    // takes place.
    auto reply = std::make_shared<RecordingReply>();
    dispatcher.dispatch(host, {"show_toast", Json::object(), "main", reply});
    EXPECT_EQ(reply->payload, Json("command show_toast missing required key req"));
    // None of the rejected requests queued a toast task.
    EXPECT_TRUE(executor.delayed.empty());
}

// Any argument other than "join", including none (a click on the body), shows the main window and
// then emits open-event with the event id when one is given. "join" opens the trimmed link and
// nothing else. An empty, refused or absent link does nothing, and does not even show the window.
TEST_F(ToastTest, ActivationJoinsOrShowsTheMainWindowAndTheEvent) {
    using Opt = std::optional<std::string>;
    const Log shown = {"unminimize main", "show main", "focus main"};
    struct Case {
        const char* name;
        Opt argument;
        Opt join_url;
        Opt event_id;
        Log log;
    };
    const auto with_event = [&](Log log) {
        log.push_back("emit main open-event \"ev-1\"");
        return log;
    };
    const Case cases[] = {
        {"open with an event", "open", "https://meet.example/a", "ev-1", with_event(shown)},
        {"open without an event", "open", std::nullopt, std::nullopt, shown},
        {"body click", std::nullopt, "https://meet.example/a", "ev-1", with_event(shown)},
        {"unknown argument", "snooze", std::nullopt, "ev-1", with_event(shown)},
        {"join", "join", " https://meet.example/a ", "ev-1", {"open https://meet.example/a"}},
        {"join with the empty link", "join", "", "ev-1", {}},
        {"join with a refused link", "join", "javascript:alert(1)", "ev-1", {}},
        {"join without a link", "join", std::nullopt, "ev-1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system::on_toast_activated(desktop, c.argument, c.join_url, c.event_id);
        EXPECT_EQ(desktop.take_log(), c.log);
    }
}

// Each toast's callback keeps the join link and event id it was shown with. The second toast had
// neither, so "open" only shows the window, while the first one's join and body click use its own
// link and "ev-a".
TEST_F(ToastTest, ActivationUsesTheToastsOwnCopies) {
    call({{"title", "a"}, {"body", "b"}, {"joinUrl", "https://meet.example/a"}, {"eventId", "ev-a"}});
    call({{"title", "c"}, {"body", "d"}});
    run_toast_threads();
    ASSERT_EQ(desktop.toasts.size(), 2u);
    // Discards anything logged before the activations.
    desktop.take_log();
    desktop.toasts[1].on_activated(std::string("open"));
    desktop.toasts[0].on_activated(std::string("join"));
    desktop.toasts[0].on_activated(std::nullopt);
    EXPECT_EQ(desktop.take_log(), (Log{"unminimize main", "show main", "focus main", "open https://meet.example/a",
                                       "unminimize main", "show main", "focus main",
                                       "emit main open-event \"ev-a\""}));
}

// A failure to show does not change the reply, which was already sent as success. It is printed as
// one line: "toast falhou: " followed by the platform's message.
TEST_F(ToastTest, ShowingFailureIsOneLineOnStandardError) {
    desktop.toast_failure = "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no daemon";
    RecordingReply& reply = call({{"title", "t"}, {"body", "b"}});
    EXPECT_TRUE(reply.ok);
    ::testing::internal::CaptureStderr();
    run_toast_threads();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "toast falhou: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no daemon\n");
}

// With no thread available the toast is shown inside the dispatch, so it exists without calling
// run_toast_threads.
TEST_F(ToastTest, WithoutAThreadTheToastIsShownAtOnce) {
    executor.threads_available = false;
    RecordingReply& reply = call({{"title", "t"}, {"body", "b"}});
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(desktop.toasts.size(), 1u);
}

}  // namespace
}  // namespace orvalis
