/*
 * Tests the Dispatcher, which runs a command named by a window with its arguments and delivers
 * exactly one answer to the reply object. A sync body answers during dispatch. Async and deferred
 * bodies are posted to the executor, and a deferred body answers later through the Completion it
 * is given. The fixture registers the app commands plus test commands of each argument shape. call
 * dispatches, runs the posted work and returns the RecordingReply for inspection. The tests cover
 * exact name matching, argument error texts, records read from objects or arrays, no run after
 * failed decoding, a single answer despite throws or repeats, and refusal of commands whose body
 * does not fit their kind.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "app/app_commands.h"
#include "app/dispatcher.h"
#include "support/fake_desktop.h"

namespace orvalis {

// A record of the shape commands take under one key, readable from an object or an array.
struct Sample {
    std::string url;
    std::optional<std::string> method;
};

// RecordReader reads Sample from an object by key or from an array by position, following the
// field list. Both reads run before the failure check, and the error reported is the reader's
// failure.
template <>
struct JsonReader<Sample> {
    static Result<Sample> read(const Json& value) {
        // The list fixes the array order and the 2 in "expected struct Sample with 2 elements".
        RecordReader record(value, "Sample", {"url", "method"});
        Sample sample;
        sample.url = record.required<std::string>("url");
        sample.method = record.optional<std::string>("method");
        if (record.failed()) return record.failure();
        return sample;
    }
};

namespace {

using testing::FakeDesktop;
using testing::FakeExecutor;
using testing::RecordingReply;

class DispatcherTest : public ::testing::Test {
protected:
    DispatcherTest() {
        // The app commands, set_close_to_tray among them, sit beside the test commands.
        register_app_commands(dispatcher);
        // Shapes of the real commands' arguments: two texts, optional texts, a record, a number, any value.
        dispatcher.add({"write_two", CommandKind::sync, [this](Host&, ArgReader& args) -> Result<Json> {
                            auto name = args.required<std::string>("name");
                            auto content = args.required<std::string>("content");
                            // Both keys are read before checking, and DecodingFailuresAndSuccesses
                            // shows that the first failure, in reading order, is the one reported.
                            if (args.failed()) return args.failure();
                            // runs grows only when decoding succeeded, which
                            // FailedDecodingRunsNothing counts on.
                            ++runs;
                            return Json{{"name", name}, {"content", content}};
                        }});
        dispatcher.add({"connect", CommandKind::sync, [this](Host&, ArgReader& args) -> Result<Json> {
                            auto provider = args.required<std::string>("provider");
                            auto secret = args.optional<std::string>("clientSecret");
                            auto tenant = args.optional<std::string>("tenant");
                            if (args.failed()) return args.failure();
                            ++runs;
                            return Json{{"provider", provider},
                                        {"secret", secret ? Json(*secret) : Json()},
                                        {"tenant", tenant ? Json(*tenant) : Json()}};
                        }});
        // An async command, posted to the executor and not run during dispatch.
        dispatcher.add({"fetch_sample", CommandKind::async, [this](Host&, ArgReader& args) -> Result<Json> {
                            auto req = args.required<Sample>("req");
                            if (args.failed()) return args.failure();
                            ++runs;
                            return Json{{"url", req.url}, {"method", req.method ? Json(*req.method) : Json()}};
                        }});
        dispatcher.add({"fit", CommandKind::sync, [this](Host&, ArgReader& args) -> Result<Json> {
                            auto height = args.required<double>("height");
                            if (args.failed()) return args.failure();
                            ++runs;
                            return Json(height);
                        }});
        dispatcher.add({"share", CommandKind::async, [this](Host&, ArgReader& args) -> Result<Json> {
                            auto body = args.required<Json>("body");
                            if (args.failed()) return args.failure();
                            ++runs;
                            return body;
                        }});
        // Throws instead of returning, to check that a throw still gets exactly one answer.
        dispatcher.add({"explode", CommandKind::sync, [](Host&, ArgReader&) -> Result<Json> {
                            throw std::runtime_error("boom");
                        }});
        // Keeps its completion for the test to answer later.
        dispatcher.add({"later", CommandKind::deferred, nullptr, [this](Host&, ArgReader& args, Completion done) {
                            auto id = args.required<std::string>("id");
                            // A decoding failure still answers through done.
                            if (args.failed()) return done(args.failure());
                            if (id == "throw") throw std::runtime_error("deferred boom");
                            ++runs;
                            // Kept in pending so the test can answer later, from any thread.
                            pending = std::move(done);
                        }});
    }

    // The posted work runs before returning, so async and deferred answers are already recorded.
    // The optional handled reports whether the name was known.
    std::shared_ptr<RecordingReply> call(const std::string& name, Json args, bool* handled = nullptr) {
        auto reply = std::make_shared<RecordingReply>();
        const bool was_handled = dispatcher.dispatch(host, {name, std::move(args), "main", reply});
        if (handled) *handled = was_handled;
        executor.run_posted();
        return reply;
    }

    FakeDesktop desktop;
    FakeExecutor executor;
    AppState state{nullptr, false};
    Host host{desktop, state, executor};
    Dispatcher dispatcher;
    int runs = 0;
    Completion pending;
};

TEST_F(DispatcherTest, NamesMatchOnlyExactly) {
    // Case changes, hyphens, a prefix, trailing space and the empty name are all unknown. They are
    // not handled and get no answer.
    for (const char* name : {"Set_close_to_tray", "set-close-to-tray", "set_close_to", "set_close_to_tray ",
                             "SET_CLOSE_TO_TRAY", ""}) {
        bool handled = true;
        auto reply = call(name, {{"enabled", false}}, &handled);
        EXPECT_FALSE(handled) << name;
        EXPECT_EQ(reply->deliveries, 0) << name;
    }
    // set_close_to_tray never ran: the flag keeps its starting value, true.
    EXPECT_TRUE(state.close_to_tray.get());
    EXPECT_EQ(command_not_found_text("Store_read"), "Command Store_read not found");
}

TEST_F(DispatcherTest, DecodingFailuresAndSuccesses) {
    struct Case {
        const char* name;
        const char* command;
        Json args;
        bool ok;
        Json answer;
    };
    // Top-level arguments must be an object with named keys, so an array reads as missing its
    // first key. Extra keys are ignored, null counts as missing for an optional key, and any
    // number passes as a height.
    const Case cases[] = {
        {"missing second key", "write_two", {{"name", "a.json"}}, false,
         "command write_two missing required key content"},
        {"missing both: the first in column order", "write_two", Json::object(), false,
         "command write_two missing required key name"},
        {"first key wrong type before second missing", "write_two", {{"name", 5}}, false,
         "invalid args `name` for command `write_two`: invalid type: integer `5`, expected a string"},
        {"null is not a text", "write_two", {{"name", "a"}, {"content", nullptr}}, false,
         "invalid args `content` for command `write_two`: invalid type: null, expected a string"},
        {"empty texts are texts", "write_two", {{"name", ""}, {"content", ""}}, true,
         {{"name", ""}, {"content", ""}}},
        {"extra keys ignored", "write_two", {{"name", "a"}, {"content", "b"}, {"storeId", "x"}}, true,
         {{"name", "a"}, {"content", "b"}}},
        {"optional keys missing", "connect", {{"provider", "microsoft"}}, true,
         {{"provider", "microsoft"}, {"secret", nullptr}, {"tenant", nullptr}}},
        {"optional key null", "connect", {{"provider", "google"}, {"tenant", nullptr}, {"clientSecret", "s"}}, true,
         {{"provider", "google"}, {"secret", "s"}, {"tenant", nullptr}}},
        {"optional key of the wrong type", "connect", {{"provider", "google"}, {"tenant", 1.5}}, false,
         "invalid args `tenant` for command `connect`: invalid type: floating point `1.5`, expected a string"},
        {"boolean given as text", "set_close_to_tray", {{"enabled", "true"}}, false,
         "invalid args `enabled` for command `set_close_to_tray`: invalid type: string \"true\", expected a boolean"},
        {"any number for a height", "fit", {{"height", 212}}, true, 212.0},
        {"fractional height", "fit", {{"height", 212.5}}, true, 212.5},
        {"height as text", "fit", {{"height", "212"}}, false,
         "invalid args `height` for command `fit`: invalid type: string \"212\", expected f64"},
        {"any value for a body", "share", {{"body", {1, "two", nullptr}}}, true, {1, "two", nullptr}},
        {"null body is still a body", "share", {{"body", nullptr}}, true, nullptr},
        {"arguments not an object", "write_two", Json::array({"a", "b"}), false,
         "command write_two missing required key name"},
    };
    for (const auto& c : cases) {
        auto reply = call(c.command, c.args);
        ASSERT_EQ(reply->deliveries, 1) << c.name;
        EXPECT_EQ(reply->ok, c.ok) << c.name;
        EXPECT_EQ(reply->payload, c.answer) << c.name;
    }
}

TEST_F(DispatcherTest, RecordsComeAsObjectsOrArrays) {
    struct Case {
        const char* name;
        Json req;
        bool ok;
        Json answer;
    };
    // A record array follows the field list's order, and the optional tail may be left out. An
    // empty array misses url, and an array longer than the field list is refused.
    const Case cases[] = {
        {"object", {{"url", "https://a"}, {"method", "POST"}}, true, {{"url", "https://a"}, {"method", "POST"}}},
        {"object with extra keys", {{"url", "https://a"}, {"x", 1}}, true, {{"url", "https://a"}, {"method", nullptr}}},
        {"array in declaration order", {"https://a", "PUT"}, true, {{"url", "https://a"}, {"method", "PUT"}}},
        {"array without the optional tail", {"https://a"}, true, {{"url", "https://a"}, {"method", nullptr}}},
        {"empty array", Json::array(), false,
         "invalid args `req` for command `fetch_sample`: invalid length 0, expected struct Sample with 2 elements"},
        {"too long an array", {"https://a", "GET", 3}, false,
         "invalid args `req` for command `fetch_sample`: invalid length 3, expected fewer elements in array"},
        {"field missing", {{"method", "GET"}}, false,
         "invalid args `req` for command `fetch_sample`: missing field `url`"},
        {"field of the wrong type", {{"url", true}}, false,
         "invalid args `req` for command `fetch_sample`: invalid type: boolean `true`, expected a string"},
        {"not a record", "https://a", false,
         "invalid args `req` for command `fetch_sample`: invalid type: string \"https://a\", expected struct Sample"},
    };
    for (const auto& c : cases) {
        auto reply = call("fetch_sample", {{"req", c.req}});
        ASSERT_EQ(reply->deliveries, 1) << c.name;
        EXPECT_EQ(reply->ok, c.ok) << c.name;
        EXPECT_EQ(reply->payload, c.answer) << c.name;
    }
}

TEST_F(DispatcherTest, FailedDecodingRunsNothing) {
    call("write_two", {{"name", "a"}});
    call("fetch_sample", {{"req", 1}});
    call("set_close_to_tray", Json::object());
    call("set_close_to_tray", {{"enabled", 0}});
    // Four failed decodings ran no body and left the flag unchanged.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(state.close_to_tray.get());
    // Only a well-typed boolean changes the flag.
    call("set_close_to_tray", {{"enabled", false}});
    EXPECT_FALSE(state.close_to_tray.get());
}

TEST_F(DispatcherTest, SyncAnswersBeforeReturningAsyncWaitsForAWorker) {
    auto sync_reply = std::make_shared<RecordingReply>();
    dispatcher.dispatch(host, {"fit", {{"height", 1}}, "main", sync_reply});
    // A sync command has delivered before dispatch returns.
    EXPECT_EQ(sync_reply->deliveries, 1);

    auto async_reply = std::make_shared<RecordingReply>();
    EXPECT_TRUE(dispatcher.dispatch(host, {"share", {{"body", "x"}}, "reminder", async_reply}));
    EXPECT_EQ(async_reply->deliveries, 0);
    // An async command posts exactly one job and answers only once that job runs.
    EXPECT_EQ(executor.posted.size(), 1u);
    executor.run_posted();
    EXPECT_EQ(async_reply->deliveries, 1);
    EXPECT_EQ(async_reply->payload, "x");
}

TEST_F(DispatcherTest, ExactlyOneAnswerEvenWhenABodyThrows) {
    auto reply = call("explode", Json::object());
    EXPECT_EQ(reply->deliveries, 1);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->payload, "boom");
    // Delivering again after the first answer changes nothing.
    reply->resolve(1);
    reply->reject("again");
    EXPECT_EQ(reply->deliveries, 1);
}

TEST_F(DispatcherTest, DeferredCommandsAnswerThroughTheirCompletion) {
    auto reply = std::make_shared<RecordingReply>();
    EXPECT_TRUE(dispatcher.dispatch(host, {"later", {{"id", "a"}}, "main", reply}));
    // A deferred body is posted too, so it has not run when dispatch returns.
    EXPECT_EQ(runs, 0) << "the body starts on a worker";
    executor.run_posted();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(reply->deliveries, 0) << "returning answers nothing";

    // Answered from another thread; only the first answer counts.
    std::thread([done = pending] {
        done(Json{{"ok", true}});
        done(fail("late"));
    }).join();
    EXPECT_EQ(reply->deliveries, 1);
    EXPECT_TRUE(reply->ok);
    EXPECT_EQ(reply->payload, (Json{{"ok", true}}));

    const std::pair<Json, std::string> failures[] = {
        {Json::object(), "command later missing required key id"},
        {Json{{"id", "throw"}}, "deferred boom"},
    };
    for (const auto& [args, text] : failures) {
        auto failed = call("later", args);
        EXPECT_EQ(failed->deliveries, 1) << text;
        EXPECT_FALSE(failed->ok);
        EXPECT_EQ(failed->payload, text);
    }
}

TEST(Dispatcher, RefusesACommandWithoutABodyOfItsKind) {
    Dispatcher dispatcher;
    const auto body = [](Host&, ArgReader&) -> Result<Json> { return Json(); };
    // Registering a deferred command with only a sync body, or an async command with only a
    // completion body, throws logic_error and leaves neither name registered.
    EXPECT_THROW(dispatcher.add({"a", CommandKind::deferred, body}), std::logic_error);
    EXPECT_THROW(dispatcher.add({"b", CommandKind::async, nullptr, [](Host&, ArgReader&, Completion) {}}),
                 std::logic_error);
    EXPECT_FALSE(dispatcher.contains("a") || dispatcher.contains("b"));
}

TEST_F(DispatcherTest, AppCommandsAnswerNull) {
    for (const char* name : {"app_ready", "focus_main", "quit_app"}) {
        // The unused key is ignored, and each app command resolves with null.
        auto reply = call(name, {{"unused", 1}});
        EXPECT_TRUE(reply->ok) << name;
        EXPECT_EQ(reply->payload, nullptr) << name;
    }
}

}  // namespace
}  // namespace orvalis
