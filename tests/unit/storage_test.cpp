/*
 * Tests the storage layer: file-name validation, the hidden temporary path beside a target, UTF-8
 * repair, the ordered steps of an atomic write, and the store_read, store_write and data_dir
 * commands run through a dispatcher against a temporary home. Two FileOps subclasses stand in for
 * the disk calls: one records each step and can fail any of them, the other forwards to the system
 * operations while counting overlapping writers. Command tests dispatch on the main thread, then
 * drain the executor so the asynchronous answer arrives exactly once. A forked writer is killed at
 * random moments to check that the document is always one complete version.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "storage/file_ops.h"
#include "storage/store_commands.h"
#include "storage/store_files.h"
#include "core/utf8.h"
#include "support/host_test.h"
#include "support/temp_home.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::RecordingReply;
using testing::TempHome;
using testing::write_file;

// The cases bracket the length limit at 64 and 65 characters and reject a double dot anywhere,
// separators, non-ASCII bytes, spaces, a tilde and an embedded NUL; a single leading dot is still
// allowed.
TEST(ValidateFileNameTest, AdmitsOnlyShortAsciiNamesWithoutADoubleDot) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"a", true},
        {std::string(64, 'x'), true},
        {"settings.json", true},
        {"notes-meta.json", true},
        {"Az09._-", true},
        {".hidden", true},
        {"", false},
        {std::string(65, 'x'), false},
        {"..", false},
        {"../settings.json", false},
        {"a..b", false},
        {"settings.json..", false},
        {"a/b", false},
        {"a\\b", false},
        {"relatório.json", false},
        {"my notes.json", false},
        {"~settings", false},
        {std::string("a\0b", 3), false},
    };
    // On success the result holds the name unchanged; on failure the error text ends with the
    // rejected name, so an empty name yields the prefix alone.
    for (const Case& c : cases) {
        auto result = storage::validate_file_name(c.name);
        EXPECT_EQ(result.ok(), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(*result, c.name);
        } else {
            EXPECT_EQ(result.error(), "Nome de ficheiro inválido: " + c.name);
        }
    }
}

// Each temporary name is the target with a leading dot and a trailing tilde; the second check
// shows that no temporary name is itself a valid store name, so no store command can address one
// directly.
TEST(TemporaryPathTest, IsHiddenBesideTheTargetAndNoValidStoreName) {
    const std::pair<std::string, std::string> cases[] = {
        {"settings.json", ".settings.json~"}, {"notes.tmp", ".notes.tmp~"},   {"archive.tar.gz", ".archive.tar.gz~"},
        {"README", ".README~"},               {".hidden", "..hidden~"},       {"settings.bak", ".settings.bak~"},
    };
    for (const auto& [target, temporary] : cases) {
        EXPECT_EQ(storage::temporary_path(fs::path("/d") / target), fs::path("/d") / temporary) << target;
        EXPECT_FALSE(storage::validate_file_name(temporary).ok()) << temporary;
    }
}

// A valid input maps to itself, which is why the second check expects is_valid_utf8 to be true
// exactly when input and output match.
TEST(Utf8Test, ReplacesEachMaximalIllFormedSubpart) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82", "\xEF\xBF\xBD"},                        // truncated: one replacement
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // overlong: two
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(to_valid_utf8(in), out);
        EXPECT_EQ(is_valid_utf8(in), in == out);
    }
}

// Records the steps of a write; any one of them can be made to fail.
class RecordingOps final : public storage::FileOps {
public:
    // Step names in call order, each with a short summary of its argument, such as "write 3" for
    // the three bytes of "{ }".
    std::vector<std::string> steps;
    // Prefix of the step names to fail; an empty value fails nothing because step() requires it to
    // be non-empty.
    std::string failing;

protected:
    // Hands back the fixed descriptor 7 so later steps have a value to receive; a failing create
    // returns its error and no descriptor.
    Result<int> create_impl(const fs::path& path) override {
        if (Status s = step("create " + path.filename().string()); !s) return fail(s.error());
        return 7;
    }
    Status write_impl(int, std::string_view bytes) override { return step("write " + std::to_string(bytes.size())); }
    Status flush_impl(int) override { return step("flush"); }
    Status close_impl(int) override { return step("close"); }
    Status rename_impl(const fs::path& from, const fs::path& to) override {
        return step("rename " + from.filename().string() + " " + to.filename().string());
    }
    Status flush_folder_impl(const fs::path& folder) override { return step("flush-folder " + folder.string()); }

private:
    // A step is logged before its failure is reported, so a failed step still appears in the log.
    // Matching is by prefix, so failing "flush" would also match "flush-folder", which the write
    // never reaches once the file flush has failed.
    Status step(std::string name) {
        const bool fails = name.rfind(failing, 0) == 0 && !failing.empty();
        steps.push_back(std::move(name));
        if (fails) return fail("Input/output error");
        return {};
    }
};

// A failure in write, flush or close still ends with a single close and stops before the rename; a
// failed rename stops before the folder flush; only a failed folder flush still reports success.
// With "write" failing, the log ends "write 3", "close": the file is closed but never flushed or
// renamed.
TEST(WriteAtomicTest, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt) {
    struct Case {
        std::string failing;
        std::vector<std::string> steps;
        bool ok;
    };
    const Case cases[] = {
        {"", {"create .settings.json~", "write 3", "flush", "close", "rename .settings.json~ settings.json", "flush-folder /d"},
         true},
        {"create", {"create .settings.json~"}, false},
        {"write", {"create .settings.json~", "write 3", "close"}, false},
        {"flush", {"create .settings.json~", "write 3", "flush", "close"}, false},
        {"close", {"create .settings.json~", "write 3", "flush", "close"}, false},
        {"rename", {"create .settings.json~", "write 3", "flush", "close", "rename .settings.json~ settings.json"}, false},
        // The document is in place by then; only its durability is in doubt.
        {"flush-folder",
         {"create .settings.json~", "write 3", "flush", "close", "rename .settings.json~ settings.json", "flush-folder /d"},
         true},
    };
    for (const Case& c : cases) {
        RecordingOps ops;
        ops.failing = c.failing;
        // "{ }" is three bytes, hence "write 3" in every expected log.
        Status status = storage::write_atomic("/d/settings.json", "{ }", ops);
        EXPECT_EQ(status.ok(), c.ok) << c.failing;
        if (!c.ok) {
            EXPECT_EQ(status.error(), "Input/output error");
        }
        EXPECT_EQ(ops.steps, c.steps) << c.failing;
    }
}

// Runs commands through the dispatcher filled by register_storage_commands, with a temporary home
// so the data folder lands under it.
class StoreFilesTest : public testing::CommandTest<storage::register_storage_commands> {
protected:
    // Dispatch must accept the command without answering it; the answer comes only when run_posted
    // drains the executor, and exactly once. When given, ok receives the reply's success flag; the
    // returned payload is either the result or the error text.
    Json run(const std::string& name, Json args, bool* ok = nullptr) {
        auto reply = std::make_shared<RecordingReply>();
        EXPECT_TRUE(dispatcher.dispatch(host, {name, std::move(args), "main", reply}));
        EXPECT_EQ(reply->deliveries, 0) << "an asynchronous command answered on the main thread";
        executor.run_posted();
        EXPECT_EQ(reply->deliveries, 1);
        if (ok) *ok = reply->ok;
        return reply->payload;
    }
    fs::path folder() const { return home.data / "pt.orvalis.desktop"; }

    TempHome home;
};

// The folder must get mode 0700 exactly, and a second call on the existing folder still succeeds.
TEST_F(StoreFilesTest, EnsureDataDirCreatesThePrivateFolderWithItsParents) {
    auto dir = storage::ensure_data_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(*dir, folder());
    struct stat info {};
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(storage::ensure_data_dir().ok()) << "an existing folder is fine";
}

// A relative XDG_DATA_HOME is ignored and the folder falls back to .local/share under the home; an
// XDG_DATA_HOME that names a regular file makes creation fail with the system's text.
TEST_F(StoreFilesTest, DataFolderFallsBackToTheHomeAndFailsWithoutOne) {
    home.set_env("XDG_DATA_HOME", "relative/ignored");
    auto dir = storage::ensure_data_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(*dir, home.root / ".local/share/pt.orvalis.desktop");

    write_file(home.root / "file", "x");
    home.set_env("XDG_DATA_HOME", (home.root / "file").string());
    auto blocked = storage::ensure_data_dir();
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "Not a directory");
}

// A missing document reads as null with success. The loop writes an empty text and then one with a
// byte order mark, non-ASCII letters and a CRLF ending, each read back byte for byte; the last
// write is what stays on disk.
TEST_F(StoreFilesTest, ReadOfAMissingDocumentIsNullAndTextRoundTripsUnchanged) {
    bool ok = false;
    EXPECT_EQ(run("store_read", {{"name", "settings.json"}}, &ok), nullptr);
    EXPECT_TRUE(ok);

    for (const std::string& content : {std::string(), std::string("\xEF\xBB\xBF  {\"a\": \"ção\"}\r\n")}) {
        EXPECT_EQ(run("store_write", {{"name", "settings.json"}, {"content", content}}, &ok), nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(run("store_read", {{"name", "settings.json"}}, &ok), Json(content));
        EXPECT_TRUE(ok);
    }
    EXPECT_FALSE(fs::exists(folder() / "settings.tmp"));
    EXPECT_EQ(read_file(folder() / "settings.json"), "\xEF\xBB\xBF  {\"a\": \"ção\"}\r\n");
}

// A rejected name fails before the data folder is even resolved, so neither the escaped target nor
// the folder exists afterwards.
TEST_F(StoreFilesTest, InvalidNamesAreRefusedBeforeTheDiskIsTouched) {
    bool ok = true;
    EXPECT_EQ(run("store_read", {{"name", "../x"}}, &ok), Json("Nome de ficheiro inválido: ../x"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(run("store_write", {{"name", "../settings.json"}, {"content", "{}"}}, &ok),
              Json("Nome de ficheiro inválido: ../settings.json"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fs::exists(home.data / "settings.json"));
    EXPECT_FALSE(fs::exists(folder())) << "the data folder is not even resolved";
}

// Missing keys and wrongly typed arguments fail with the dispatcher's argument text, while empty
// or spaced names fail in validation; none of them writes a.json.
TEST_F(StoreFilesTest, BadUsageFailsWithTextsAndNeverCrashes) {
    struct Case {
        std::string command;
        Json args;
        std::string error;
    };
    const Case cases[] = {
        {"store_write", {{"name", "a.json"}}, "command store_write missing required key content"},
        {"store_read", Json::object(), "command store_read missing required key name"},
        {"store_read", {{"name", 5}},
         "invalid args `name` for command `store_read`: invalid type: integer `5`, expected a string"},
        {"store_write", {{"name", ""}, {"content", "x"}}, "Nome de ficheiro inválido: "},
        {"store_write", {{"name", "a b"}, {"content", "x"}}, "Nome de ficheiro inválido: a b"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_EQ(run(c.command, c.args, &ok), Json(c.error)) << c.command;
        EXPECT_FALSE(ok);
    }
    EXPECT_FALSE(fs::exists(folder() / "a.json"));
}

// The data folder is made first so the fixtures can be placed in it; a file holding an invalid
// byte and a folder both fail to read with the system's error text.
TEST_F(StoreFilesTest, ReadOfInvalidUtf8OrOfAFolderFailsWithTheSystemsText) {
    ASSERT_TRUE(storage::ensure_data_dir().ok());
    write_file(folder() / "bad.json", "{\"a\": \"\xFF\"}");
    fs::create_directory(folder() / "dir.json");
    bool ok = true;
    EXPECT_EQ(run("store_read", {{"name", "bad.json"}}, &ok), Json("Invalid or incomplete multibyte or wide character"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(run("store_read", {{"name", "dir.json"}}, &ok), Json("Is a directory"));
    EXPECT_FALSE(ok);
}

// The temporary file cannot be opened, so the rename never happens and "old" stays in place.
TEST_F(StoreFilesTest, AFailedWriteLeavesThePreviousDocumentIntact) {
    ASSERT_EQ(run("store_write", {{"name", "state.json"}, {"content", "old"}}), nullptr);
    // The temporary file cannot be created: a folder holds its name.
    fs::create_directory(folder() / ".state.json~");
    bool ok = true;
    EXPECT_EQ(run("store_write", {{"name", "state.json"}, {"content", "new"}}, &ok), Json("Is a directory"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_file(folder() / "state.json"), "old");
}

// A non-empty folder at the target makes the rename fail after the temporary file was fully
// written, so the temporary keeps the first content. Once the obstacle is gone, the shorter second
// write must fully replace that content, leaving no tail of the longer text, and leave no
// temporary behind.
TEST_F(StoreFilesTest, AFailedRenameKeepsTheTemporaryFileForTheNextWriteToReuse) {
    ASSERT_TRUE(storage::ensure_data_dir().ok());
    // A non-empty folder in the document's place refuses the rename.
    fs::create_directories(folder() / "notes.json" / "inside");
    Status failed = storage::write_atomic(folder() / "notes.json", "first, long content");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(read_file(folder() / ".notes.json~"), "first, long content");

    fs::remove_all(folder() / "notes.json");
    ASSERT_TRUE(storage::write_atomic(folder() / "notes.json", "second").ok());
    EXPECT_EQ(read_file(folder() / "notes.json"), "second");
    EXPECT_FALSE(fs::exists(folder() / ".notes.json~"));
}

// The folder path is answered as text and the folder is created. With an XDG_DATA_HOME holding
// bytes that are not UTF-8, the folder is still created under the raw bytes, but the answer
// replaces each bad byte so the reply can be serialized without throwing.
TEST_F(StoreFilesTest, DataDirAnswersThePathAndReplacesBytesThatAreNotUtf8) {
    bool ok = false;
    EXPECT_EQ(run("data_dir", Json::object(), &ok), Json(folder().string()));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(fs::is_directory(folder()));

    const fs::path odd = home.root / "d\xE9j\xE0";
    home.set_env("XDG_DATA_HOME", odd.string());
    const Json answer = run("data_dir", Json::object(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(answer, Json((home.root / "d\xEF\xBF\xBDj\xEF\xBF\xBD/pt.orvalis.desktop").string()));
    EXPECT_TRUE(fs::is_directory(odd / "pt.orvalis.desktop"));
    EXPECT_NO_THROW((void)answer.dump());
}

// Counts writers inside one temporary file at once; the create step lingers so that an
// unserialised second writer would overlap it.
class OverlapOps final : public storage::FileOps {
public:
    // Writers between their create step and their rename; raised in create and lowered after
    // rename.
    std::atomic<int> inside{0};
    // Highest value inside has reached; one means no two writers ever shared the window.
    std::atomic<int> most{0};

protected:
    // The compare-exchange loop raises most to now unless another thread already stored a larger
    // value; the 2 ms pause widens the window so an unserialised second writer would be counted.
    Result<int> create_impl(const fs::path& path) override {
        const int now = ++inside;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return real().create(path);
    }
    Status write_impl(int fd, std::string_view bytes) override { return real().write(fd, bytes); }
    Status flush_impl(int fd) override { return real().flush(fd); }
    Status close_impl(int fd) override { return real().close(fd); }
    // inside drops only after the real rename returns, so the counted window spans create, write,
    // flush, close and rename.
    Status rename_impl(const fs::path& from, const fs::path& to) override {
        Status renamed = real().rename(from, to);
        --inside;
        return renamed;
    }
    Status flush_folder_impl(const fs::path& folder) override { return real().flush_folder(folder); }

private:
    static storage::FileOps& real() { return storage::system_file_ops(); }
};

// Documents named like another one's temporary must keep their content after notes.json is
// written, since its temporary is ".notes.json~", which no valid name can equal.
TEST_F(StoreFilesTest, ADocumentNamedLikeAnotherOnesTemporaryFileSurvivesItsWrites) {
    for (const std::string name : {"notes.tmp", ".notes.json", "notes.json.tmp"}) {
        ASSERT_EQ(run("store_write", {{"name", name}, {"content", "kept " + name}}), nullptr);
    }
    ASSERT_EQ(run("store_write", {{"name", "notes.json"}, {"content", "notes"}}), nullptr);
    EXPECT_EQ(run("store_read", {{"name", "notes.tmp"}}), Json("kept notes.tmp"));
    EXPECT_EQ(run("store_read", {{"name", "notes.json"}}), Json("notes"));
    EXPECT_EQ(run("store_read", {{"name", ".notes.json"}}), Json("kept .notes.json"));
}

// Two threads each write the same document 20 times; most staying at 1 shows that write_atomic
// lets only one writer of a path work at a time. Both write identical bytes, so the final content
// is known.
TEST_F(StoreFilesTest, WritesOfOneDocumentTakeTurns) {
    ASSERT_TRUE(storage::ensure_data_dir().ok());
    OverlapOps ops;
    auto writer = [&](const std::string& name) {
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(storage::write_atomic(folder() / name, name + std::string(20000, 'x'), ops).ok());
        }
    };
    std::thread first(writer, "settings.json");
    std::thread second(writer, "settings.json");
    first.join();
    second.join();
    EXPECT_EQ(ops.most.load(), 1);
    EXPECT_TRUE(read_file(folder() / "settings.json") == "settings.json" + std::string(20000, 'x'));
}

// Each round forks a child that writes in a loop until it is killed; whatever step the kill
// interrupts, the document read afterwards must equal exactly one written version, never a mix or
// a partial file.
TEST_F(StoreFilesTest, AWriterKilledAtAnyMomentLeavesOneOfTheVersionsWritten) {
    ASSERT_TRUE(storage::ensure_data_dir().ok());
    const fs::path target = folder() / "events-cache.json";
    // Each version differs in length and letter, e.g. version(1) holds "v":1 and 60001 'b'
    // characters, so partial or mixed content cannot match the set.
    auto version = [](int i) { return "{\"v\":" + std::to_string(i) + ",\"pad\":\"" + std::string(60000 + i, 'a' + i % 26) + "\"}"; };
    std::set<std::string> written;
    for (int i = 0; i < 200; ++i) written.insert(version(i));
    ASSERT_TRUE(storage::write_atomic(target, version(0)).ok());

    std::set<std::string> seen;
    std::mt19937 random(42);
    // On a loaded machine the first rounds may all end before the writer's first rename:
    // keep going (a little longer each time) until it has replaced the document once.
    for (int round = 0; round < 40 || (seen.size() < 2 && round < 200); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop; it ends only through the SIGKILL below, which is
            // why the status must show a signal.
            for (int i = 0;; i = (i + 1) % 200) (void)storage::write_atomic(target, version(i));
        }
        // Waits between 0.5 and about 5.5 ms, plus one extra millisecond per round number from
        // round 40 on, e.g. round 50 adds 50 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 5000 + (round < 40 ? 0 : 1000 * round)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string document = read_file(target);
        EXPECT_EQ(written.count(document), 1u) << "round " << round;
        seen.insert(document);
    }
    // More than one distinct document proves the child replaced the original at least once.
    EXPECT_GT(seen.size(), 1u) << "the writer never got to replace the document";
}

}  // namespace
}  // namespace orvalis
