/*
 * Drives the two registered commands, outlook_sync and outlook_action, through a Dispatcher and
 * checks the answers they deliver. The fixture gives each command a FakeExecutor for the worker
 * step and a test-owned io_context for waiting on children, so run() can step both by hand and
 * confirm that nothing is answered before they have run. Bad arguments are rejected with fixed
 * texts and start no process. Good ones fill a script, hand it to FakePowerShell and answer with
 * its trimmed output or the runner's error. A separate test uses a real one-thread WorkerPool to
 * show that a running child does not hold the worker.
 */
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <chrono>
#include <future>
#include <mutex>
#include <regex>

#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "outlook/outlook_commands.h"
#include "outlook/powershell.h"
#include "outlook/scripts.h"
#include "support/fake_desktop.h"
#include "support/fake_powershell.h"
#include "support/temp_home.h"

namespace orvalis {
namespace {

using testing::FakeDesktop;
using testing::FakeExecutor;
using testing::FakePowerShell;
using testing::RecordingReply;
using testing::TempHome;

constexpr const char* start_text = "2026-03-14T09:30:00.000Z";
constexpr const char* end_text = "2026-05-03T00:00:00.000Z";

class OutlookCommandsTest : public ::testing::Test {
protected:
    // The ok flag and payload of the single delivery that run() collects.
    struct Answer {
        bool ok;
        Json payload;
    };
    // Takes a command through its stages in order: dispatch only queues it, run_posted() runs the
    // posted worker step, and io.run() drives whatever that step left on the io_context until the
    // answer is delivered. Without either of the last two calls, deliveries stays at 0.
    Answer run(const std::string& name, Json args) {
        auto reply = std::make_shared<RecordingReply>();
        EXPECT_TRUE(dispatcher.dispatch(host, {name, std::move(args), "main", reply}));
        EXPECT_EQ(reply->deliveries, 0) << "answered before the worker ran it";
        executor.run_posted();
        io.run();
        // run() leaves the io_context stopped, so without restart() a later run() in the same test
        // would return at once.
        io.restart();
        // Exactly one delivery; a second would mean the command answered twice.
        EXPECT_EQ(reply->deliveries, 1);
        return {reply->ok, reply->payload};
    }

    TempHome home;
    // Constructed over home, so PATH changes made through home decide whether it is found, as
    // RunnerFailuresAreTheCommandsFailures shows.
    FakePowerShell powershell{home};
    FakeDesktop desktop;
    FakeExecutor executor;
    AppState state{nullptr, false};
    Host host{desktop, state, executor};
    // Where the children are waited for: run by the test itself, after the worker.
    asio::io_context io;
    // This captures io, which is fine only because members are constructed in declaration order
    // and io is declared above dispatcher.
    Dispatcher dispatcher = [this] {
        Dispatcher d;
        // The second argument picks the executor that children are waited on; returning io's
        // executor keeps that wait on this test's own thread.
        outlook::register_outlook_commands(d, [this](Host&) { return asio::any_io_executor(io.get_executor()); });
        return d;
    }();
};

// Builds outlook_action arguments with autostart false. A discarded store_id leaves the storeId
// key out altogether, which differs from sending null or a string.
Json action_args(std::string action, std::string entry_id, Json store_id, std::string start) {
    Json args = {{"action", action}, {"entryId", entry_id}, {"start", start}, {"autostart", false}};
    if (!store_id.is_discarded()) args["storeId"] = store_id;
    return args;
}

TEST_F(OutlookCommandsTest, BadArgumentsFailInOrderAndStartNoProcess) {
    // The discarded value tells action_args to omit storeId.
    const Json absent(Json::value_t::discarded);
    const std::string range = "Intervalo de datas inválido";
    const std::string action = "Ação inválida";
    const std::string id = "Identificador de evento inválido";
    // Actions must match exactly, so a capital letter or a trailing space fails. For
    // outlook_action, a start that is not an instant is reported with the identifier text.
    const struct {
        const char* command;
        Json args;
        std::string text;
    } cases[] = {
        {"outlook_sync", {{"start", start_text}, {"end", "2026-05-03 00:00:00Z"}}, range},
        {"outlook_sync", {{"start", ""}, {"end", end_text}}, range},
        {"outlook_sync", {{"start", "amanhã"}, {"end", end_text}, {"autostart", true}}, range},
        {"outlook_action", action_args("Accept", "00AB", absent, start_text), action},
        {"outlook_action", action_args("", "00AB", absent, start_text), action},
        {"outlook_action", action_args("accept ", "00AB", absent, start_text), action},
        // The action is judged before the identifiers.
        {"outlook_action", action_args("delete", "", "x", "?"), action},
        {"outlook_action", action_args("accept", "", absent, start_text), id},
        {"outlook_action", action_args("open", "00AB-01", absent, start_text), id},
        {"outlook_action", action_args("open", "0x00AB", absent, start_text), id},
        {"outlook_action", action_args("decline", std::string(1025, 'A'), absent, start_text), id},
        {"outlook_action", action_args("decline", "00AB", "00'AB", start_text), id},
        {"outlook_action", action_args("decline", "00AB", std::string(4097, 'a'), start_text), id},
        {"outlook_action", action_args("tentative", "00AB", "", "2026-03-14 09:30:00.000Z"), id},
        {"outlook_action", action_args("tentative", "00AB", absent, ""), id},
    };
    // Every case goes through run(), so each rejection is still answered only after the worker
    // step, never from within dispatch.
    for (const auto& c : cases) {
        Answer answer = run(c.command, c.args);
        EXPECT_FALSE(answer.ok) << c.args;
        EXPECT_EQ(answer.payload, Json(c.text)) << c.args;
    }
    // None of the rejected calls got as far as starting a child.
    EXPECT_FALSE(powershell.started());
}

TEST_F(OutlookCommandsTest, SyncAnswersTheScriptOutputAsTextFromTheFilledScript) {
    const std::string output = "{\"ok\":true,\"stores\":[],\"events\":[]}";
    // The leading mark and the trailing CRLF must be stripped from the answer.
    powershell.answer("\xEF\xBB\xBF" + output + "\r\n");
    Answer answer = run("outlook_sync", {{"start", start_text}, {"end", end_text}, {"autostart", true}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    // The payload is the output as a JSON string, not parsed into an object.
    EXPECT_EQ(answer.payload, Json(output));
    EXPECT_EQ(powershell.script(), outlook::fill_sync_script(start_text, end_text, true));
}

TEST_F(OutlookCommandsTest, ActionTakesAMissingOrNullStoreAndAutostartAsEmptyAndNo) {
    // A script-level outcome is a successful answer.
    const std::string output = "{\"ok\":false,\"error\":\"NOTRUNNING\"}";
    // A null storeId and a null autostart are treated like missing keys: both shapes yield the
    // same script, with an empty store and autostart false.
    const Json with_nulls = {{"action", "accept"}, {"entryId", "00ab"}, {"storeId", nullptr},
                             {"start", start_text}, {"autostart", nullptr}};
    const Json without = {{"action", "accept"}, {"entryId", "00ab"}, {"start", start_text}};
    for (const Json& args : {with_nulls, without}) {
        powershell.answer(output);
        Answer answer = run("outlook_action", args);
        ASSERT_TRUE(answer.ok) << answer.payload;
        EXPECT_EQ(answer.payload, Json(output));
        EXPECT_EQ(powershell.script(), outlook::fill_action_script("accept", "00ab", "", start_text, false)) << args;
    }
}

TEST_F(OutlookCommandsTest, RunnerFailuresAreTheCommandsFailures) {
    // With empty output and text on the error stream, the runner's trimmed, prefixed failure text
    // becomes the command's error payload.
    powershell.answer("", "  Outlook.Application: classe não registada\n");
    Answer answer = run("outlook_action", action_args("open", "00AB", "FF", start_text));
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, Json("Outlook indisponível: Outlook.Application: classe não registada"));

    // As on a machine without PowerShell.
    home.set_env("PATH", (home.root / "empty").string());
    // With PATH on an empty directory, the start fails and the errno text reaches the command's
    // answer.
    answer = run("outlook_sync", {{"start", start_text}, {"end", end_text}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, Json("Não foi possível executar o PowerShell: No such file or directory"));
}

// Notes the answer of a call answered on a worker thread.
class NotedReply final : public platform::CallReply {
public:
    using Note = std::function<void(bool ok, const Json& payload)>;
    explicit NotedReply(Note note) : m_note(std::move(note)) {}

protected:
    // Forwards straight to the note, on whichever thread delivers, so the note must guard what it
    // touches.
    void deliver_impl(bool success, const Json& value) override { m_note(success, value); }

private:
    Note m_note;
};

// With only one worker, the short task posted after both commands can run first only if neither
// command keeps that worker while its one-second child runs.
TEST_F(OutlookCommandsTest, TwoRunsOverlapWithoutHoldingTheOnlyWorker) {
    // Like the host's own pool, never joined; static, so the leak checker still sees it.
    static WorkerPool workers(1);
    // A host backed by the real pool rather than the hand-stepped executor, because here the
    // worker must actually run concurrently.
    Host pooled{desktop, state, workers};
    Dispatcher commands;
    // Registered without an executor choice, unlike the fixture's dispatcher, so children are
    // waited on wherever that overload places them.
    outlook::register_outlook_commands(commands);

    const std::string output = "{\"ok\":true,\"stores\":[],\"events\":[]}";
    powershell.answer(output);
    // Each child takes a second, long enough for the order of the log entries to show whether the
    // worker was free.
    powershell.delay(std::chrono::seconds(1));

    // Shared by both replies and the posted task, which may run on different threads; mutex guards
    // entries and answers.
    struct Log {
        std::mutex mutex;
        std::vector<std::string> entries;
        std::promise<void> all_answered;
        int answers = 0;
        void add(std::string entry) {
            std::lock_guard guard(mutex);
            entries.push_back(std::move(entry));
        }
    };
    auto log = std::make_shared<Log>();
    const auto reply = [log, output] {
        return std::make_shared<NotedReply>([log, output](bool ok, const Json& payload) {
            std::lock_guard guard(log->mutex);
            log->entries.push_back(ok && payload == Json(output) ? "answer" : "bad answer " + payload.dump());
            // The counter reaches 2 exactly once, so the promise is set only once.
            if (++log->answers == 2) log->all_answered.set_value();
        });
    };
    auto answered = log->all_answered.get_future();
    const Json sync_args = {{"start", start_text}, {"end", end_text}};
    ASSERT_TRUE(commands.dispatch(pooled, {"outlook_sync", sync_args, "main", reply()}));
    ASSERT_TRUE(commands.dispatch(pooled, {"outlook_sync", sync_args, "main", reply()}));
    // Queued behind both commands on the one worker: it runs only if neither holds it.
    workers.post([log] { log->add("short task"); });

    // Sixty seconds bounds the wait, so a stuck run fails the test instead of hanging it.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    {
        std::lock_guard guard(log->mutex);
        EXPECT_EQ(log->entries, (std::vector<std::string>{"short task", "answer", "answer"}));
    }
    // Both children were running before either finished.
    const auto events = powershell.events();
    // Four events for two children; starts in both of the first two places means both were running
    // before either ended.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].starts_with("start ") && events[1].starts_with("start ")) << ::testing::PrintToString(events);
}

// How often `needle` occurs in `text`.
std::size_t occurrences(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    // Counts non-overlapping matches, because the search resumes past each match: "aa" occurs
    // twice in "aaaa", not three times.
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

// For every template and filled script: each placeholder appears and always sits inside single
// quotes, each use is replaced by its quoted value, no token remains, and the encoded command fits
// on one command line.
TEST(OutlookScriptsTest, EveryPlaceholderIsQuotedAndFilledWithItsValueEverywhere) {
    // These lengths are the largest identifiers that the argument checks accept for entry and
    // store.
    const std::string entry(1024, 'E');
    const std::string store(4096, 'c');
    const std::string start = "2026-03-14T09:30:00.000+01:00";
    const std::string end = "2026-05-03T00:00:00.000Z";
    struct Script {
        const char* name;
        std::string_view template_text;
        std::string filled;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Script scripts[] = {
        {"sync", outlook::sync_script_template(), outlook::fill_sync_script(start, end, true),
         {{"__START__", start}, {"__END__", end}, {"__AUTOSTART__", "1"}}},
        {"sync", outlook::sync_script_template(), outlook::fill_sync_script(start, end, false),
         {{"__START__", start}, {"__END__", end}, {"__AUTOSTART__", "0"}}},
        {"action", outlook::action_script_template(), outlook::fill_action_script("tentative", entry, store, start, true),
         {{"__ACTION__", "tentative"}, {"__ID__", entry}, {"__STORE__", store}, {"__START__", start},
          {"__AUTOSTART__", "1"}}},
        {"action", outlook::action_script_template(), outlook::fill_action_script("open", entry, "", end, false),
         {{"__ACTION__", "open"}, {"__ID__", entry}, {"__STORE__", ""}, {"__START__", end}, {"__AUTOSTART__", "0"}}},
    };
    const std::regex placeholder("__[A-Z]+__");
    for (const auto& s : scripts) {
        for (const auto& [name, value] : s.values) {
            const std::size_t uses = occurrences(s.template_text, name);
            ASSERT_GT(uses, 0u) << s.name << " " << name;
            EXPECT_EQ(occurrences(s.template_text, "'" + name + "'"), uses) << s.name << " " << name << " unquoted";
            const std::string quoted = "'" + value + "'";
            // The template's own count of the quoted value is added, since text such as '0' may
            // already occur there; each placeholder use must add exactly one more.
            EXPECT_EQ(occurrences(s.filled, quoted), occurrences(s.template_text, quoted) + uses) << s.name << " " << name;
        }
        // The regex catches any leftover placeholder, including ones not listed in values.
        EXPECT_FALSE(std::regex_search(s.filled, placeholder)) << s.name;
        // Windows takes at most 32767 characters on one command line.
        EXPECT_LT(outlook::encoded_command(s.filled).size() + 200, 32767u) << s.name;
    }
}

}  // namespace
}  // namespace orvalis
