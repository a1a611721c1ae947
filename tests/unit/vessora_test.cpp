/*
 * Exercises the sharing client and its stored API key. vessora_share checks the request body
 * before any connection, posts it as JSON with sorted keys to the share path on the given origin,
 * and adds a bearer Authorization header only when a stored key reads back correctly.
 * vessora_set_key trims the key, validates it, seals it with the same protection as the vault, and
 * replaces or deletes the key file; vessora_has_key and read_vessora_key read the file back and
 * treat any unusable content as no key. The SharingTest fixture points every share at the world's
 * local server, which answers 201 by default, and the last test drives the same calls through the
 * dispatcher.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "account_test_support.h"
#include "http/http_text.h"
#include "app/dispatcher.h"
#include "oauth/vault.h"
#include "support/fake_desktop.h"
#include "waited_reply.h"
#include "worker_test_support.h"
#include "vessora/vessora.h"

namespace orvalis::vessora {
namespace {

using testing::AccountWorld;
using testing::ReceivedRequest;
using testing::respond;

// The sharing service played by the test server of the account tests.
struct SharingTest : ::testing::Test {
    AccountWorld world;

    // Every share is answered 201 with a JSON url unless a test installs another handler.
    SharingTest() {
        world.serve([](const ReceivedRequest&) {
            return respond(201, R"({"url":"https://s/x"})", {{"Content-Type", "application/json"}});
        });
    }

    std::string origin() const { return world.server.origin("localhost"); }
    // An empty at means the local server; a test passes another address only to force a connection
    // failure.
    Result<http::FetchResponse> share(const Json& body, const std::string& at = {}) {
        return testing::await<Result<http::FetchResponse>>([&](http::FetchDone done) {
            vessora_share(*world.client, world.services, at.empty() ? origin() : at, body, std::move(done));
        });
    }
    // The key file sits in the data folder under the world's temporary folder.
    std::filesystem::path key_file() const { return world.folder.path() / "data" / "vessora.key"; }
    // Truncates and writes arbitrary bytes, so damaged key files can be planted directly.
    void write_key_file(std::string_view bytes) {
        std::filesystem::create_directories(key_file().parent_path());
        std::ofstream(key_file(), std::ios::binary | std::ios::trunc) << bytes;
    }
    const ReceivedRequest last_sent() const { return world.server.last_request(); }
};

// Each refused body fails with the same Portuguese text. Refused are non-objects, a missing or
// non-string share_type or content, a share_type outside the lowercase secret, text and url, empty
// content, and null content.
TEST_F(SharingTest, ChecksTheRequestBeforeSending) {
    const Json refused[] = {
        Json::array({"text", "x"}),
        Json("text"),
        Json(nullptr),
        Json::object(),
        Json{{"share_type", "Text"}, {"content", "x"}},
        Json{{"share_type", "file"}, {"content", "x"}},
        Json{{"share_type", 1}, {"content", "x"}},
        Json{{"content", "x"}},
        Json{{"share_type", "text"}},
        Json{{"share_type", "text"}, {"content", 5}},
        Json{{"share_type", "text"}, {"content", ""}},
        Json{{"share_type", "secret"}, {"content", nullptr}},
    };
    for (const Json& body : refused) {
        auto result = share(body);
        ASSERT_FALSE(result) << body.dump();
        EXPECT_EQ(result.error(), "Pedido de partilha inválido") << body.dump();
    }
    // Validation happens before connecting: none of the refused bodies reached the server.
    EXPECT_EQ(world.server.connections(), 0);

    for (const char* type : {"secret", "text", "url"}) {
        auto result = share(Json{{"share_type", type}, {"content", " "}});
        ASSERT_TRUE(result) << type << ": " << result.error();
        // A single space counts as content, and the body goes out with its keys sorted, content
        // before share_type.
        EXPECT_EQ(last_sent().body, std::string(R"({"content":" ","share_type":")") + type + "\"}");
    }
}

// Keys are sorted at every depth, including objects inside arrays, while array order, extra
// fields, null and raw UTF-8 are kept; the header checks below show that the fixed headers appear
// exactly once.
TEST_F(SharingTest, PostsSortedJsonWithFixedHeadersAndNoKey) {
    const Json body = Json::parse(
        R"({"share_type":"text","content":"olá","is_encrypted":true,"password":null,"z":{"b":1,"a":[{"d":0,"c":0}]}})");
    auto result = share(body);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->status, 201);
    EXPECT_EQ(result->body, R"({"url":"https://s/x"})");
    EXPECT_EQ(result->content_type, "application/json");

    const ReceivedRequest sent = last_sent();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/api/v1/share/");
    EXPECT_EQ(sent.body,
              R"({"content":"olá","is_encrypted":true,"password":null,"share_type":"text","z":{"a":[{"c":0,"d":0}],"b":1}})");
    EXPECT_EQ(sent.count("Accept"), 1) << "in place of the client's own";
    EXPECT_EQ(*sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.count("Content-Type"), 1);
    EXPECT_EQ(*sent.header("Content-Type"), "application/json");
    EXPECT_EQ(*sent.header("User-Agent"), "orvalis-test/1");
    // With no key stored, no Authorization header is sent and no key file is created.
    EXPECT_EQ(sent.header("Authorization"), nullptr);
    EXPECT_FALSE(vessora_has_key(world.services));
}

// A 429 is returned as an ordinary response, not an error, and a reply without Content-Type gives
// content_type nullopt.
TEST_F(SharingTest, AnyStatusIsAnAnswerAndTransportFailuresAreTexts) {
    world.serve([](const ReceivedRequest&) { return respond(429, R"({"detail":"slow down"})"); });
    auto limited = share(Json{{"share_type", "url"}, {"content", "https://a"}});
    ASSERT_TRUE(limited) << limited.error();
    EXPECT_EQ(limited->status, 429);
    EXPECT_EQ(limited->content_type, std::nullopt);

    ASSERT_TRUE(vessora_set_key(world.services, "SECRET-KEY"));
    // Port 1 on loopback refuses the connection. The failure is a text starting with the
    // transport's message, and it must not contain the stored key.
    auto failed = share(Json{{"share_type", "url"}, {"content", "https://a"}}, "https://127.0.0.1:1");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("Couldn't connect to server", 0), 0u) << failed.error();
    EXPECT_EQ(failed.error().find("SECRET"), std::string::npos);
}

TEST_F(SharingTest, AStoredKeyIsTrimmedSealedAndSentAsBearer) {
    // Spaces, a no-break space and an ideographic space around it.
    ASSERT_TRUE(vessora_set_key(world.services, " \t\xC2\xA0vk_live-123\xE3\x80\x80\n"));
    EXPECT_TRUE(vessora_has_key(world.services));
    EXPECT_EQ(read_vessora_key(world.services), "vk_live-123");

    std::ifstream in(key_file(), std::ios::binary);
    const std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sealed.find("vk_live"), std::string::npos);
    // The file holds the sealed trimmed key and nothing else, and it opens with the vault's
    // unprotect_secret.
    EXPECT_EQ(*oauth::unprotect_secret(world.services, sealed), "vk_live-123") << "the trimmed key's bytes only";
    // The temporary file used while replacing the key must be gone once the key is stored.
    EXPECT_FALSE(std::filesystem::exists(key_file().parent_path() / ".vessora.key~"));

    ASSERT_TRUE(share(Json{{"share_type", "secret"}, {"content", "x"}}));
    EXPECT_EQ(last_sent().count("Authorization"), 1);
    EXPECT_EQ(*last_sent().header("Authorization"), "Bearer vk_live-123");
}

// Limits are in bytes after trimming: 512 bytes pass, even when the last two form "é", and 513
// fail. Control characters inside (tab, line feed, NUL, DEL, U+0085, U+009F) and invalid UTF-8 are
// refused, while a no-break space inside is kept.
TEST_F(SharingTest, KeyRules) {
    struct Case {
        std::string name;
        std::string key;
        bool stored;
    };
    const Case cases[] = {
        {"512 bytes", std::string(512, 'k'), true},
        {"513 bytes", std::string(513, 'k'), false},
        {"512 bytes ending in a two-byte character", std::string(510, 'k') + "é", true},
        {"513 bytes ending in a two-byte character", std::string(511, 'k') + "é", false},
        {"512 bytes once the spaces are trimmed", "  " + std::string(512, 'k') + "  ", true},
        {"a tab inside", "ab\tcd", false},
        {"a line feed inside", "ab\ncd", false},
        {"U+0085 inside", "ab\xC2\x85" "cd", false},
        {"DEL inside", "ab\x7F" "cd", false},
        {"U+009F inside", "ab\xC2\x9F" "cd", false},
        {"a NUL inside", std::string("ab\0cd", 5), false},
        {"a no-break space inside", "ab\xC2\xA0" "cd", true},
        {"not UTF-8", "ab\xFF" "cd", false},
    };
    for (const Case& c : cases) {
        // A known key is stored first, so each refused case can show that the old key survives.
        ASSERT_TRUE(vessora_set_key(world.services, "previous")) << c.name;
        Status result = vessora_set_key(world.services, c.key);
        EXPECT_EQ(result.ok(), c.stored) << c.name;
        if (c.stored) {
            EXPECT_EQ(read_vessora_key(world.services), std::string(http::trim_unicode_space(c.key))) << c.name;
        } else {
            EXPECT_EQ(result.error(), "Chave de API inválida") << c.name;
            EXPECT_EQ(read_vessora_key(world.services), "previous") << c.name << ": the old key stays";
        }
    }
}

// An absent, empty or all-space key (including U+2028 and a tab) deletes the file, and deleting
// when there is no file also succeeds.
TEST_F(SharingTest, NullOrBlankDeletes) {
    EXPECT_TRUE(vessora_set_key(world.services, std::nullopt)) << "nothing to delete is fine";
    EXPECT_FALSE(std::filesystem::exists(key_file()));
    for (const std::optional<std::string>& removal : {std::optional<std::string>(), std::optional<std::string>("   "),
                                                     std::optional<std::string>(""),
                                                     std::optional<std::string>("\xE2\x80\xA8\t")}) {
        ASSERT_TRUE(vessora_set_key(world.services, "k"));
        ASSERT_TRUE(vessora_has_key(world.services));
        EXPECT_TRUE(vessora_set_key(world.services, removal));
        EXPECT_FALSE(vessora_has_key(world.services));
        EXPECT_FALSE(std::filesystem::exists(key_file()));
    }
}

TEST_F(SharingTest, FileAndFolderFailures) {
    // The data folder comes first, also for a deletion.
    oauth::Services no_folder = world.services;
    // When the data folder cannot be resolved, its error comes back for both setting and deleting,
    // and has_key reports false.
    no_folder.data_dir = []() -> Result<std::filesystem::path> { return fail("sem pasta de dados"); };
    for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("k")}) {
        Status result = vessora_set_key(no_folder, key);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "sem pasta de dados");
    }
    EXPECT_FALSE(vessora_has_key(no_folder));

    // A failed replacement leaves the stored key.
    ASSERT_TRUE(vessora_set_key(world.services, "old"));
    // A directory under the temporary name blocks the write; the error must not expose the new
    // key, and the old key must stay readable.
    std::filesystem::create_directory(key_file().parent_path() / ".vessora.key~");
    Status blocked = vessora_set_key(world.services, "SECRET-NEW");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().find("SECRET"), std::string::npos) << blocked.error();
    EXPECT_EQ(read_vessora_key(world.services), "old");
    std::filesystem::remove(key_file().parent_path() / ".vessora.key~");

    // A key that cannot be deleted is reported, not taken for deleted.
    std::filesystem::remove(key_file());
    // The key path becomes a non-empty directory, so deletion fails and must report an error
    // instead of success.
    std::filesystem::create_directories(key_file() / "inside");
    Status undeleted = vessora_set_key(world.services, std::nullopt);
    ASSERT_FALSE(undeleted);
    EXPECT_FALSE(undeleted.error().empty());
}

TEST_F(SharingTest, AnUnusableKeyFileIsNoKeyAndTheShareStillGoes) {
    // Unusable files: random bytes, an empty file, a sealed blank key, a sealed invalid UTF-8 key,
    // and a key sealed with a different entropy text. Each reads as no key, and the share still
    // goes out without Authorization.
    const std::string unusable[] = {
        std::string("\x93\x10\xFE\x00\x7Frandom bytes\xC3", 17),
        std::string(),
        *oauth::protect_secret(world.services, "   "),
        *oauth::protect_secret(world.services, "ab\xFF"),
        *world.services.protection.protect("key", "another entropy text......"),
    };
    for (const std::string& bytes : unusable) {
        write_key_file(bytes);
        EXPECT_FALSE(vessora_has_key(world.services));
        EXPECT_EQ(read_vessora_key(world.services), std::nullopt);
        auto result = share(Json{{"share_type", "text"}, {"content", "x"}});
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(last_sent().header("Authorization"), nullptr);
    }
    // Storing a new key replaces the damaged file.
    ASSERT_TRUE(vessora_set_key(world.services, "fresh"));
    EXPECT_EQ(read_vessora_key(world.services), "fresh");
}

TEST_F(SharingTest, CommandsThroughTheDispatcher) {
    Dispatcher dispatcher;
    register_vessora_commands(dispatcher, std::make_shared<const oauth::Services>(world.services), origin());
    testing::FakeDesktop desktop;
    testing::FakeExecutor executor;
    Host host{desktop, *world.state, executor};
    const auto call = [&](const std::string& name, Json args) {
        auto reply = std::make_shared<testing::WaitedReply>();
        EXPECT_TRUE(dispatcher.dispatch(host, {name, std::move(args), "main", reply}));
        executor.run_posted();
        // A request answers later, from the client's event loop.
        EXPECT_TRUE(reply->wait()) << name;
        // Each call must be answered exactly once.
        EXPECT_EQ(reply->deliveries, 1) << name;
        return reply;
    };

    EXPECT_EQ(call("vessora_has_key", Json::object())->payload, false);
    // The key is trimmed before it is stored, so the header below carries "Bearer SECRET-K" with
    // no spaces.
    auto stored = call("vessora_set_key", Json{{"key", " SECRET-K "}});
    ASSERT_TRUE(stored->ok) << stored->payload.dump();
    EXPECT_EQ(stored->payload, nullptr);
    EXPECT_EQ(call("vessora_has_key", Json::object())->payload, true);

    auto shared = call("vessora_share", Json{{"body", {{"share_type", "text"}, {"content", "x"}}}});
    ASSERT_TRUE(shared->ok) << shared->payload.dump();
    EXPECT_EQ(shared->payload, (Json{{"status", 201}, {"body", R"({"url":"https://s/x"})"}, {"contentType", "application/json"}}));
    EXPECT_EQ(shared->payload.dump().find("SECRET"), std::string::npos);
    EXPECT_EQ(*last_sent().header("Authorization"), "Bearer SECRET-K");

    // Pairs of a request and the exact error payload. A missing argument and a wrongly typed
    // argument get dispatcher texts, while a null body and a key with a tab get the commands' own
    // texts.
    const std::pair<std::pair<std::string, Json>, std::string> failures[] = {
        {{"vessora_share", Json::object()}, "command vessora_share missing required key body"},
        {{"vessora_share", Json{{"body", nullptr}}}, "Pedido de partilha inválido"},
        {{"vessora_set_key", Json{{"key", 5}}},
         "invalid args `key` for command `vessora_set_key`: invalid type: integer `5`, expected a string"},
        {{"vessora_set_key", Json{{"key", "SECRET\tK"}}}, "Chave de API inválida"},
    };
    for (const auto& [request, text] : failures) {
        auto failed = call(request.first, request.second);
        EXPECT_FALSE(failed->ok) << text;
        EXPECT_EQ(failed->payload, text);
    }
    EXPECT_EQ(read_vessora_key(world.services), "SECRET-K") << "the failed set kept the key";

    // A null key deletes, and so does an absent key argument; both answer null.
    auto removed = call("vessora_set_key", Json{{"key", nullptr}});
    EXPECT_TRUE(removed->ok);
    EXPECT_EQ(call("vessora_set_key", Json::object())->payload, nullptr) << "an absent key deletes too";
    EXPECT_EQ(call("vessora_has_key", Json::object())->payload, false);
}

}  // namespace
}  // namespace orvalis::vessora
