/*
 * Exercises the account vault end to end. It covers the compact JSON text that write_vault_text
 * produces and read_vault_text accepts, the sealed vault file that account_list reads and
 * account_remove rewrites, the DataProtection key file that seals it, and the dispatcher commands
 * built on them. Each test makes its own AccountWorld, which supplies a temporary folder,
 * services, shared state and a local server. The helpers read and write raw file bytes, unseal the
 * vault, and run account_remove on a one-worker pool while blocking for its Status. The damage
 * cases require that listing and removal report the same error for a vault that cannot be opened
 * or parsed, and that the file stays byte for byte as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "account_test_support.h"
#include "app/dispatcher.h"
#include "oauth/vault.h"
#include "oauth/web_access_commands.h"
#include "support/fake_desktop.h"
#include "waited_reply.h"
#include "worker_test_support.h"

namespace orvalis::oauth {
namespace {

using testing::AccountWorld;

// Reads the whole file in binary mode, so sealed bytes come back exactly and before/after
// snapshots of a damaged vault can be compared byte for byte.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Creates the parent folders first, so a vault can be planted in a fresh world before anything
// else has made the data folder; binary mode keeps sealed bytes unaltered.
void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Unseals the vault with the world's own services. On failure it records a non-fatal test failure
// carrying the error text and returns an empty string, so the caller's comparison fails instead of
// dereferencing an empty result.
std::string plain_vault(AccountWorld& world) {
    auto plain = unprotect_secret(world.services, read_bytes(world.vault_file()));
    EXPECT_TRUE(plain) << (plain ? "" : plain.error());
    return plain ? *plain : std::string();
}

// account_remove on a worker of its own, waited for here.
Status remove_account(AccountWorld& world, const std::string& id) {
    // One worker is enough; await blocks this thread until account_remove calls done with its
    // Status.
    testing::TestPool pool(1);
    return testing::await<Status>([&](std::function<void(Status)> done) {
        account_remove(pool, *world.state, world.services, id, std::move(done));
    });
}

// One account record with its keys in the writer's order and null client_secret and tenant. Tests
// splice it: dropping the last character removes the closing brace so extra keys can follow, and
// dropping the last two removes "5}" so expires_at can take another value.
const std::string account_text =
    R"({"id":"google:a@b.pt","provider":"google","email":"a@b.pt","name":"A","client_id":"c",)"
    R"("client_secret":null,"tenant":null,"refresh_token":"r","access_token":"t","expires_at":5})";

// The writer emits no spaces and a fixed key order, escapes the inner quotes, keeps "Á" as raw
// UTF-8, writes a reset optional as null and keeps a negative expires_at.
TEST(VaultText, IsWrittenCompactWithTheKeysInOrder) {
    Vault vault;
    Account account = AccountWorld::google("a@b.pt");
    account.name = "Ána \"A\"";
    account.client_secret.reset();
    account.expires_at = -7;
    vault[account.id] = account;
    EXPECT_EQ(write_vault_text(vault),
              R"({"accounts":{"google:a@b.pt":{"id":"google:a@b.pt","provider":"google","email":"a@b.pt",)"
              R"("name":"Ána \"A\"","client_id":"google-client","client_secret":null,"tenant":null,)"
              R"("refresh_token":"refresh-1","access_token":"access-1","expires_at":-7}}})");
    // An empty vault still writes the accounts object, so the reader's required accounts field is
    // always present.
    EXPECT_EQ(write_vault_text({}), R"({"accounts":{}})");
    // Round trip: the escaped name and the null secret come back unchanged.
    auto back = read_vault_text(write_vault_text(vault));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->at("google:a@b.pt").name, "Ána \"A\"");
    EXPECT_FALSE(back->at("google:a@b.pt").client_secret);
}

// Table of texts that read_vault_text must accept or reject, followed by two cases that check the
// values it reads.
TEST(VaultText, FollowsTheReaderRules) {
    const std::string tail = R"(,"client_id":"c","refresh_token":"r","access_token":"t","expires_at":5})";
    const auto with_account = [](const std::string& account) { return R"({"accounts":{"k":)" + account + "}}"; };
    // The innermost value is a plain number; each loop pass wraps it in one more array.
    std::string deep = "0";
    for (int i = 0; i < 126; ++i) deep = "[" + deep + "]";  // 126 arrays inside the document object = 127 levels
    std::string deeper = "[" + deep + "]";                   // 128 levels
    std::string too_deep = "[" + deeper + "]";               // 129 levels

    struct Case {
        std::string name;
        std::string text;
        std::string error;  // what the message starts with; empty: read
    };
    // Accepted forms include surrounding white space, unknown keys at any level, absent tenant and
    // client_secret, and the array form, where a struct is a list of its fields in declaration
    // order (Vault takes 1, Account takes 10). Duplicate struct fields, wrong types, fractions,
    // numbers beyond i64 and trailing text are all rejected.
    const Case cases[] = {
        {"white space around", " \r\n\t" + with_account(account_text) + " \n", ""},
        {"extra keys ignored", R"({"x":1,"accounts":{"k":)" + account_text.substr(0, account_text.size() - 1) +
                                   R"(,"more":[1,{"y":2}]}},"z":null})",
         ""},
        {"missing optional keys", with_account(R"({"id":"i","provider":"p","email":"e","name":"n")" + tail), ""},
        {"array forms", R"([{"k":["i","p","e","n","c",null,"t0","r","t",5]}])", ""},
        {"128 levels", R"({"extra":)" + deeper + R"(,"accounts":{}})", ""},
        {"129 levels", R"({"extra":)" + too_deep + R"(,"accounts":{}})", "recursion limit exceeded at line 1"},
        {"trailing text", R"({"accounts":{}} x)", "trailing characters at line 1 column 17"},
        {"accounts twice", R"({"accounts":{},"accounts":{}})", "duplicate field `accounts` at line 1"},
        {"accounts missing", R"({"other":{}})", "missing field `accounts` at line 1"},
        {"accounts not a map", R"({"accounts":[]})", "invalid type: sequence, expected a map at line 1"},
        {"empty array", "[]", "invalid length 0, expected struct Vault with 1 elements"},
        {"key twice in an account",
         with_account(R"({"id":"i","email":"x","provider":"p","email":"e","name":"n")" + tail),
         "duplicate field `email` at line 1"},
        {"first missing key named", with_account(R"({"id":"i","email":"e")" + tail), "missing field `provider`"},
        {"short account array", R"({"accounts":{"k":["i","p","e"]}})",
         "invalid length 3, expected struct Account with 10 elements"},
        {"null required text", with_account(R"({"id":"i","provider":null,"email":"e","name":"n")" + tail),
         "invalid type: null, expected a string at line 1"},
        {"expires_at fraction", with_account(account_text.substr(0, account_text.size() - 2) + "1.5}"),
         "invalid type: floating point, expected i64 at line 1"},
        {"expires_at text", with_account(account_text.substr(0, account_text.size() - 2) + "\"5\"}"),
         "invalid type: string, expected i64"},
        {"expires_at too large", with_account(account_text.substr(0, account_text.size() - 2) + "9223372036854775808}"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"not json", "accounts", "expected value at line 1 column 1"},
        {"cut short", R"({"accounts":{"k":{"id":"unfinished)", "EOF while parsing a string at line 1 column 34"},
    };
    // Errors are matched by prefix, because rfind(text, 0) returns 0 only when the message starts
    // with the expected text. This leaves the position suffix free wherever a case does not spell
    // it out.
    for (const Case& c : cases) {
        auto vault = read_vault_text(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(vault) << c.name << ": " << vault.error();
        } else {
            ASSERT_FALSE(vault) << c.name;
            EXPECT_EQ(vault.error().rfind(c.error, 0), 0u) << c.name << ": " << vault.error();
        }
    }

    // A repeated key inside the accounts map is not an error, unlike a repeated struct field; the
    // map keeps one entry, taken from the later record (id "i2", expires_at 9).
    auto later = read_vault_text(R"({"accounts":{"k":)" + account_text + R"(,"k":["i2","p","e","n","c",null,null,"r","t",9]}})");
    ASSERT_TRUE(later) << later.error();
    ASSERT_EQ(later->size(), 1u);
    EXPECT_EQ(later->at("k").id, "i2") << "an id given twice keeps the later record";
    EXPECT_EQ(later->at("k").expires_at, 9);

    // The lowest i64 is read, while 9223372036854775808, one more than the largest i64, was
    // refused above, so both ends of the range are pinned.
    auto extreme = read_vault_text(with_account(account_text.substr(0, account_text.size() - 2) + "-9223372036854775808}"));
    ASSERT_TRUE(extreme) << extreme.error();
    EXPECT_EQ(extreme->at("k").expires_at, INT64_MIN);
}

// With no vault file, listing succeeds with nothing, and neither the vault nor the key file is
// created by reading.
TEST(Vault, MissingFileListsNothingAndWritesNothing) {
    AccountWorld world;
    auto list = account_list(world.services);
    ASSERT_TRUE(list) << list.error();
    EXPECT_TRUE(list->empty());
    EXPECT_FALSE(std::filesystem::exists(world.vault_file()));
    EXPECT_FALSE(std::filesystem::exists(world.services.protection.key_file())) << "no key is made for reading";
}

// Removing from a vault that does not exist still saves, so afterwards the sealed file holds an
// empty vault.
TEST(Vault, RemoveWithoutAFileWritesAnEmptyVault) {
    AccountWorld world;
    ASSERT_TRUE(remove_account(world, "google:x@y.pt"));
    EXPECT_EQ(plain_vault(world), R"({"accounts":{}})");
}

// The first entry is the Google account; its summary carries only id, provider, email and name,
// with no tokens.
TEST(Vault, ListsSummariesAndRemovesByExactId) {
    AccountWorld world;
    world.store({AccountWorld::google("ana@example.com"), AccountWorld::microsoft()});
    auto list = account_list(world.services);
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].id, "google:ana@example.com");
    EXPECT_EQ(to_json((*list)[0]).dump(), R"({"id":"google:ana@example.com","provider":"google","email":"ana@example.com","name":"Ana"})");

    // The file time is set one hour back so that the rewrite below shows as a later time even when
    // file times are coarse.
    const auto before = std::filesystem::last_write_time(world.vault_file());
    std::filesystem::last_write_time(world.vault_file(), before - std::chrono::hours(1));
    // Differs only in letter case, so nothing matches, yet the call still succeeds.
    ASSERT_TRUE(remove_account(world, "GOOGLE:ANA@EXAMPLE.COM"));
    EXPECT_EQ(world.stored().size(), 2u) << "ids are compared byte for byte";
    EXPECT_GT(std::filesystem::last_write_time(world.vault_file()), before - std::chrono::hours(1))
        << "the vault is written even when nothing was removed";

    ASSERT_TRUE(remove_account(world, "google:ana@example.com"));
    EXPECT_EQ(world.stored().count("google:ana@example.com"), 0u);
    EXPECT_EQ(world.stored().count("microsoft:rui@example.com"), 1u);
}

// Each case damages a freshly stored vault in a different way; an empty expected error means only
// the failure is checked, not its wording.
TEST(Vault, UnreadableVaultsAreNeverTakenForEmptyOnes) {
    struct Case {
        std::string name;
        std::function<void(AccountWorld&)> damage;
        std::string error;  // empty: any text
    };
    const Case cases[] = {
        {"empty file", [](AccountWorld& w) { write_bytes(w.vault_file(), ""); }, std::string(unprotect_failure_text)},
        {"flipped byte",
         [](AccountWorld& w) {
             std::string bytes = read_bytes(w.vault_file());
             // Flips the lowest bit of the middle byte, which must make the sealed data fail to
             // open.
             bytes[bytes.size() / 2] ^= 0x01;
             write_bytes(w.vault_file(), bytes);
         },
         std::string(unprotect_failure_text)},
        {"cut short",
         [](AccountWorld& w) {
             std::string bytes = read_bytes(w.vault_file());
             write_bytes(w.vault_file(), bytes.substr(0, bytes.size() - 1));
         },
         std::string(unprotect_failure_text)},
        {"another user's key",
         [](AccountWorld& w) { w.services = w.make_services(w.folder.path() / "other-user" / "user.key"); },
         std::string(unprotect_failure_text)},
        {"key file lost",
         [](AccountWorld& w) { std::filesystem::remove(w.services.protection.key_file()); },
         std::string(unprotect_failure_text)},
        {"not reachable",
         [](AccountWorld& w) {
             // Replacing the file with a directory makes the read fail with the operating system's
             // error text instead of a sealing error.
             std::filesystem::remove(w.vault_file());
             std::filesystem::create_directory(w.vault_file());
         },
         "Is a directory"},
        {"not valid json inside",
         [](AccountWorld& w) {
             // Sealing succeeds, but the plain text inside has a fractional expires_at, so the
             // failure comes from parsing after unsealing.
             write_bytes(w.vault_file(), *protect_secret(w.services, R"({"accounts":{"k":{"expires_at":1.5}}})"));
         },
         ""},
    };
    for (const Case& c : cases) {
        AccountWorld world;
        world.store({AccountWorld::google()});
        c.damage(world);
        // In the directory case there are no bytes to compare, so the untouched check is skipped.
        const bool was_file = std::filesystem::is_regular_file(world.vault_file());
        const std::string before = was_file ? read_bytes(world.vault_file()) : "";

        auto list = account_list(world.services);
        ASSERT_FALSE(list) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(list.error(), c.error) << c.name;
        }
        Status removed = remove_account(world, AccountWorld::google().id);
        ASSERT_FALSE(removed) << c.name;
        // Removal must fail with exactly the listing's error, so a damaged vault is never replaced
        // by one saved without its accounts.
        EXPECT_EQ(removed.error(), list.error()) << c.name;
        if (was_file) {
            EXPECT_EQ(read_bytes(world.vault_file()), before) << c.name << ": the file is left untouched";
        }
    }
}

// Unknown top-level and per-account keys are read without complaint. Removing an id that is absent
// rewrites the vault, which then holds only the known fields in the writer's order.
TEST(Vault, ExtraKeysAreReadAndLostOnTheNextSave) {
    AccountWorld world;
    const std::string text = R"({"version":2,"accounts":{"google:a@b.pt":)" +
                             account_text.substr(0, account_text.size() - 1) + R"(,"colour":"red"}}})";
    write_bytes(world.vault_file(), *protect_secret(world.services, text));
    auto list = account_list(world.services);
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 1u);
    ASSERT_TRUE(remove_account(world, "someone-else"));
    EXPECT_EQ(plain_vault(world), R"({"accounts":{"google:a@b.pt":)" + account_text + "}}");
}

// One bad field makes the whole vault unreadable, and the error names a line and column.
TEST(Vault, ExpiresAtWithAFractionMakesTheWholeVaultUnreadable) {
    AccountWorld world;
    const std::string text =
        R"({"accounts":{"google:a@b.pt":)" + account_text.substr(0, account_text.size() - 2) + "1.5}}}";
    write_bytes(world.vault_file(), *protect_secret(world.services, text));
    auto list = account_list(world.services);
    ASSERT_FALSE(list);
    EXPECT_NE(list.error().find("expected i64 at line 1 column"), std::string::npos) << list.error();
}

// A second thread saves 60 vaults under the vault lock. Their sizes vary: 1 to 5 accounts (i % 5 +
// 1) with names of 0 to 1200 bytes (200 * (i % 7)). Meanwhile this thread lists without taking the
// lock, and every read must unseal and parse a non-empty vault, which a partly written file would
// fail.
TEST(Vault, ReadersNeverSeeAHalfWrittenFile) {
    AccountWorld world;
    world.store({AccountWorld::google()});
    testing::TestPool pool(1);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 60; ++i) {
            Vault vault;
            for (int n = 0; n <= i % 5; ++n) {
                Account account = AccountWorld::google("user" + std::to_string(n) + "@example.com");
                account.name = std::string(static_cast<std::size_t>(200 * (i % 7)), 'x');
                vault[account.id] = account;
            }
            // Every writer changes the vault under the lock, the reader does not take it.
            const Status saved = testing::await<Status>([&](std::function<void(Status)> answer) {
                // The callback runs on the pool while holding the Guard, so the save happens
                // inside the lock, and answer hands its Status back to await.
                world.state->vault_lock.acquire(
                    pool, [&, answer](FifoLock::Guard) { answer(save_vault(world.services, vault)); });
            });
            ASSERT_TRUE(saved);
        }
        done = true;
    });
    int reads = 0;
    // The reads == 0 condition forces at least one read even if the writer finishes before the
    // loop starts.
    while (!done || reads == 0) {
        auto list = account_list(world.services);
        ASSERT_TRUE(list) << list.error();
        ASSERT_FALSE(list->empty());
        ++reads;
    }
    writer.join();
}

// Two seals of the same text under the same entropy must differ, the plain text must not appear in
// the output, unsealing needs the same entropy text, and an empty secret round-trips.
TEST(DataProtection, SealsWithAFreshNonceAndTheEntropy) {
    testing::TempFolder folder;
    platform::DataProtection protection(folder.path() / "keys" / "user.key");
    auto first = protection.protect("secret", "entropy-a");
    auto second = protection.protect("secret", "entropy-a");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->find("secret"), std::string::npos);
    EXPECT_EQ(*protection.unprotect(*first, "entropy-a"), "secret");
    EXPECT_FALSE(protection.unprotect(*first, "entropy-b")) << "the entropy is bound to the data";
    EXPECT_EQ(*protection.unprotect(*protection.protect("", "e"), "e"), "");

    // The first seal creates a key file that only its owner can read or write (0600), holding 32
    // bytes.
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() / "keys" / "user.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

// Eight threads, each with its own DataProtection, seal at once against a key file that does not
// exist yet. A reader made afterwards must open every result, which proves all eight used one key.
// Ten rounds give the race more chances to appear.
TEST(DataProtection, TwoFirstSavesAtOnceMakeOneKey) {
    for (int round = 0; round < 10; ++round) {
        testing::TempFolder folder;
        const auto key_file = folder.path() / "user.key";
        std::vector<std::string> sealed(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < sealed.size(); ++i) {
            threads.emplace_back([&, i] {
                platform::DataProtection protection(key_file);
                auto result = protection.protect("value " + std::to_string(i), "e");
                // A failed seal leaves an empty string, which the unseal check below then rejects.
                if (result) sealed[i] = *result;
            });
        }
        for (auto& thread : threads) thread.join();
        platform::DataProtection reader(key_file);
        for (std::size_t i = 0; i < sealed.size(); ++i) {
            auto plain = reader.unprotect(sealed[i], "e");
            ASSERT_TRUE(plain) << "round " << round << ", writer " << i;
            EXPECT_EQ(*plain, "value " + std::to_string(i));
        }
        std::size_t files = 0;
        // Counts every entry in the folder; anything beyond the key file would be a leftover.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
        EXPECT_EQ(files, 1u) << "no temporary key file is left behind";
    }
}

TEST(AccountCommands, AnswerThroughTheDispatcher) {
    AccountWorld world;
    world.store({AccountWorld::google()});
    Dispatcher dispatcher;
    // The commands keep their own shared copy of the services.
    register_web_access_commands(dispatcher, std::make_shared<const Services>(world.services));
    testing::FakeDesktop desktop;
    testing::FakeExecutor executor;
    Host host{desktop, *world.state, executor};
    // dispatch returns whether the command was accepted; run_posted then runs the work queued on
    // the fake executor before the reply is awaited.
    const auto call = [&](const std::string& name, Json args) {
        auto reply = std::make_shared<testing::WaitedReply>();
        EXPECT_TRUE(dispatcher.dispatch(host, {name, std::move(args), "main", reply}));
        executor.run_posted();
        // A request answers later, from the client's event loop.
        EXPECT_TRUE(reply->wait()) << name;
        return reply;
    };

    auto listed = call("account_list", Json::object());
    ASSERT_TRUE(listed->ok) << listed->payload.dump();
    EXPECT_EQ(listed->payload, Json::parse(R"([{"id":"google:ana@example.com","provider":"google",
                                                "email":"ana@example.com","name":"Ana"}])"));
    // The listing over the dispatcher must not leak refresh tokens.
    EXPECT_EQ(listed->payload.dump().find("refresh"), std::string::npos);

    auto missing = call("account_remove", Json::object());
    EXPECT_FALSE(missing->ok);
    EXPECT_EQ(missing->payload, "command account_remove missing required key id");

    auto bad_fetch = call("http_fetch", Json{{"req", Json::object()}});
    EXPECT_EQ(bad_fetch->payload, "invalid args `req` for command `http_fetch`: missing field `url`");
    auto bad_api = call("api_fetch", Json{{"req", {{"url", "https://localhost/"}}}});
    EXPECT_EQ(bad_api->payload, "invalid args `req` for command `api_fetch`: missing field `accountId`");
    // The server answers 404 with HTML; http_fetch still succeeds and passes on status, body and
    // content type, so an HTTP error status is not a command failure.
    world.serve([](const testing::ReceivedRequest&) { return testing::respond(404, "<p>", {{"Content-Type", "text/html"}}); });
    auto fetched = call("http_fetch", Json{{"req", {{"url", world.api("/feed")}}}});
    ASSERT_TRUE(fetched->ok) << fetched->payload.dump();
    EXPECT_EQ(fetched->payload, (Json{{"status", 404}, {"body", "<p>"}, {"contentType", "text/html"}}));

    auto removed = call("account_remove", Json{{"id", "google:ana@example.com"}});
    ASSERT_TRUE(removed->ok) << removed->payload.dump();
    // A successful removal answers null, and the vault is left empty.
    EXPECT_TRUE(removed->payload.is_null());
    EXPECT_TRUE(world.stored().empty());
}

}  // namespace
}  // namespace orvalis::oauth
