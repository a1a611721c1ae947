/*
 * Tests the script runner beneath the commands. It covers how a script becomes its -EncodedCommand
 * argument (UTF-16LE without a mark, then standard base64), how run_outlook_script starts the
 * child, which output it answers with, and how it ends the child on a time-out, a dropped
 * io_context or the host's death. run_to_end gives each run its own io_context and checks that the
 * callback fires exactly once and only from io.run(). Waitpid checks the direct child and /proc
 * checks the grandchild that FakePowerShell leaves. Forks isolate the tests that kill a host or
 * install a seccomp filter.
 */
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "core/base64.h"
#include "outlook/powershell.h"
#include "support/fake_powershell.h"
#include "support/temp_home.h"

namespace orvalis {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakePowerShell;
using testing::TempHome;
using Bytes = std::vector<std::uint8_t>;

TEST(OutlookEncodingTest, Utf16LittleEndianWithSurrogatePairsAndNoMark) {
    EXPECT_EQ(outlook::utf16le_bytes(""), Bytes{});
    EXPECT_EQ(outlook::utf16le_bytes("a\xC3\xA3"), (Bytes{0x61, 0x00, 0xE3, 0x00}));          // "aã"
    EXPECT_EQ(outlook::utf16le_bytes("\xE2\x82\xAC"), (Bytes{0xAC, 0x20}));                    // "€"
    // A code point above U+FFFF becomes a surrogate pair, high unit first, with each unit
    // little-endian.
    EXPECT_EQ(outlook::utf16le_bytes("\xF0\x9F\x98\x80"), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));  // U+1F600
}

TEST(OutlookEncodingTest, Base64UsesTheStandardAlphabetWithPadding) {
    const std::pair<Bytes, std::string> cases[] = {
        {{}, ""},
        {{'f'}, "Zg=="},
        {{'f', 'o'}, "Zm8="},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
        {{0xFB, 0xFF}, "+/8="},
        {{0x00, 0x00, 0x00}, "AAAA"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(base64_encode(bytes), text) << text;
    // encoded_command chains the two steps: the text "aã" gives the bytes 61 00 E3 00, which
    // base64 turns into YQDjAA==.
    EXPECT_EQ(outlook::encoded_command("a\xC3\xA3"), "YQDjAA==");
}

// Runs one script to its end on a context of this thread's own.
Result<std::string> run_to_end(const std::string& script, std::chrono::milliseconds limit) {
    // Counting answers turns a callback fired from inside run_outlook_script, or fired twice, into
    // a failure; "no answer" covers a callback that never came.
    asio::io_context io;
    std::optional<Result<std::string>> answer;
    int answers = 0;
    outlook::run_outlook_script(io.get_executor(), script, limit, [&](Result<std::string> result) {
        ++answers;
        answer.emplace(std::move(result));
    });
    EXPECT_EQ(answers, 0) << "answered from within the call";
    io.run();
    EXPECT_EQ(answers, 1);
    if (!answer) return fail("no answer");
    return std::move(*answer);
}

class OutlookRunnerTest : public ::testing::Test {
protected:
    TempHome home;
    FakePowerShell powershell{home};
};

// Checks that the script reaches the child byte for byte, including non-ASCII text, CRLF and
// base64 characters, and that stdin is /dev/null so the child reads nothing from the host.
TEST_F(OutlookRunnerTest, HandsTheScriptOverIntactWithExactlyTheSevenArgumentsAndNoInput) {
    const std::string script = "Write-Output 'ligação \xF0\x9F\x98\x80'\r\n$x = \"+/=\"";
    powershell.answer("{}");
    auto answer = run_to_end(script, 10s);
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_EQ(powershell.script(), script);
    const auto arguments = powershell.arguments();
    ASSERT_EQ(arguments.size(), 7u);
    // The first six arguments are fixed; the seventh is the encoded script.
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.begin() + 6),
              (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-STA",
                                        "-EncodedCommand"}));
    EXPECT_EQ(arguments[6], outlook::encoded_command(script));
    EXPECT_EQ(powershell.standard_input(), "/dev/null");
}

// Whenever stdout holds more than blanks and marks, it is the answer, even with exit code 1 and
// text on stderr, and invalid UTF-8 in it is replaced rather than rejected. Only otherwise does
// stderr decide, reduced to its first non-blank line, trimmed and prefixed.
TEST_F(OutlookRunnerTest, OutputDecidesWhateverTheExitCode) {
    struct Case {
        const char* name;
        std::string out;
        std::string err;
        int exit_code;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        {"mark then JSON", "\xEF\xBB\xBF{\"ok\":true}", "", 0, true, "{\"ok\":true}"},
        {"two marks, blanks around", "\xEF\xBB\xBF\xEF\xBB\xBF \t{\"ok\":true}\r\n", "", 0, true, "{\"ok\":true}"},
        {"JSON then exit 1", "{\"ok\":false,\"error\":\"x\"}", "falhou\n", 1, true, "{\"ok\":false,\"error\":\"x\"}"},
        {"invalid UTF-8 replaced", "{\"a\":\"\xFF\"}", "", 0, true, "{\"a\":\"\xEF\xBF\xBD\"}"},
        {"blank output, indented error line", " \r\n\t", "\r\n\n    O Outlook falhou  \r\nsegunda linha\n", 0, false,
         "Outlook indisponível: O Outlook falhou"},
        {"only a mark, error without line feed", "\xEF\xBB\xBF", "  erro final", 2, false,
         "Outlook indisponível: erro final"},
        {"both empty", "", "", 0, false, "Outlook indisponível: sem resposta"},
        {"blank error stream", "", "\n \r\n\t\n", 1, false, "Outlook indisponível: sem resposta"},
    };
    for (const auto& c : cases) {
        powershell.answer(c.out, c.err, c.exit_code);
        auto answer = run_to_end("x", 10s);
        // The message shows whichever of value or error the result holds, so a result on the wrong
        // branch is still readable.
        ASSERT_EQ(answer.ok(), c.ok) << c.name << ": " << (answer ? *answer : answer.error());
        EXPECT_EQ(c.ok ? *answer : answer.error(), c.text) << c.name;
    }
}

// A megabyte goes to each stream, with stderr written first; reading only stdout would leave the
// child blocked on a full stderr pipe, and the run would reach its 30 s limit.
TEST_F(OutlookRunnerTest, ReadsBothStreamsAtOnceSoAFullErrorPipeCannotStallIt) {
    // Far more than a pipe holds, on the error stream before anything on the output.
    const std::string big(1 << 20, 'x');
    powershell.answer("{\"body\":\"" + big + "\"}", std::string(1 << 20, 'e') + "\n");
    auto answer = run_to_end("x", 30s);
    ASSERT_TRUE(answer) << answer.error().substr(0, 200);
    EXPECT_EQ(*answer, "{\"body\":\"" + big + "\"}");
}

// True once the process has no /proc entry or its state is Z or X.
bool is_gone(pid_t pid) {
    std::string stat = testing::read_file(fs::path("/proc") / std::to_string(pid) / "stat");
    if (stat.empty()) return true;
    // The command name in parentheses may itself contain ')', so the last one is used; the state
    // letter follows it after one space.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'Z' || stat[close + 2] == 'X');
}

// After the 1.5 s limit, the runner answers with the fixed time-out text, kills the child's whole
// process group and reaps the child itself.
TEST_F(OutlookRunnerTest, ATimeOutKillsTheWholeGroupAndReapsTheChild) {
    powershell.hang();
    auto answer = run_to_end("x", 1500ms);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "O Outlook não respondeu. Confirme que tem uma conta configurada e que não há janelas do Outlook à espera "
              "de resposta.");

    const auto pids = powershell.hanging();
    ASSERT_TRUE(pids) << "the fake never got as far as starting its grandchild";
    // The child leads its own group, so a single group kill reaches the grandchild too.
    EXPECT_EQ(pids->group, pids->child) << "the child leads a group of its own";
    // Already reaped by the runner, not left to us.
    errno = 0;
    // ECHILD means this process has no unreaped child with that pid left.
    EXPECT_EQ(::waitpid(pids->child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // SIGKILL takes effect asynchronously; whoever adopted the grandchild reaps it.
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!is_gone(pids->grandchild) && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(is_gone(pids->grandchild)) << "grandchild " << pids->grandchild << " still runs";
}

// Destroying the io_context while the wait is pending must end the run without calling back, yet
// still kill the group and reap the child.
TEST_F(OutlookRunnerTest, DroppingTheWaitKillsTheWholeGroupAndReapsTheChild) {
    powershell.hang();
    auto io = std::make_unique<asio::io_context>();
    bool answered = false;
    outlook::run_outlook_script(io->get_executor(), "x", 60s, [&](Result<std::string>) { answered = true; });
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!powershell.hanging() && std::chrono::steady_clock::now() < give_up) io->run_for(10ms);
    const auto pids = powershell.hanging();
    ASSERT_TRUE(pids) << "the fake never got as far as starting its grandchild";

    // This is the only step that drops the pending wait; answered must stay false through it.
    io.reset();
    EXPECT_FALSE(answered);
    errno = 0;
    EXPECT_EQ(::waitpid(pids->child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    const auto grace = std::chrono::steady_clock::now() + 10s;
    while (!is_gone(pids->grandchild) && std::chrono::steady_clock::now() < grace) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(is_gone(pids->grandchild)) << "grandchild " << pids->grandchild << " still runs";
}

// A forked host runs the script and is then killed with SIGKILL, which gives the runner no chance
// to clean up; the child must die anyway through its parent-death signal.
TEST_F(OutlookRunnerTest, TheChildDiesWithTheHost) {
    powershell.hang();
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    // In the forked host, _exit skips the exit handlers and destructors copied from the test
    // process.
    if (host == 0) {
        (void)run_to_end("x", 60s);
        ::_exit(0);
    }
    auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!powershell.hanging() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    const auto pids = powershell.hanging();
    ::kill(host, SIGKILL);
    ::waitpid(host, nullptr, 0);
    // Asserted only after the host is killed and reaped, so a failure here leaves no host running.
    ASSERT_TRUE(pids) << "the fake never got as far as starting its grandchild";

    give_up = std::chrono::steady_clock::now() + 10s;
    while (!is_gone(pids->child) && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(is_gone(pids->child)) << "child " << pids->child << " outlived the host";
    // The grandchild is beyond the parent-death signal's reach; do not leave it behind.
    ::kill(-pids->group, SIGKILL);
}

// From now on pidfd_open fails here, as on kernels before 5.3; false when the filter
// could not be installed.
bool refuse_pidfd_open() {
    // The filter loads the syscall number, returns ENOSYS for pidfd_open and allows every other
    // call.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // PR_SET_NO_NEW_PRIVS must come first, because without it an unprivileged process may not
    // install a filter.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        return false;
    }
    // Calls pidfd_open directly to confirm the filter is in effect.
    return ::syscall(SYS_pidfd_open, ::getpid(), 0) < 0 && errno == ENOSYS;
}

// A child that closes its streams but keeps running for 300 ms must still be awaited and answered
// within 10 s, both with pidfd_open and with it refused. A 60 s linger must then hit a 1 s limit.
// Exit codes carry each outcome back to the parent.
TEST_F(OutlookRunnerTest, AChildOutlivingItsStreamsIsAwaitedWithinTheLimitWithOrWithoutAPidfd) {
    const std::string timed_out =
        "O Outlook não respondeu. Confirme que tem uma conta configurada e que não há janelas do Outlook à espera "
        "de resposta.";
    powershell.answer("{\"ok\":true}");
    for (const bool pidfd : {true, false}) {
        // In a process of its own: a seccomp filter cannot be taken back.
        const pid_t tester = ::fork();
        ASSERT_GE(tester, 0);
        if (tester == 0) {
            if (!pidfd && !refuse_pidfd_open()) ::_exit(2);
            powershell.linger(300ms);
            auto answer = run_to_end("x", 10s);
            if (!answer || *answer != "{\"ok\":true}") ::_exit(3);
            // Now the child outlives the limit, so the run must end with the time-out text.
            powershell.linger(60s);
            auto late = run_to_end("x", 1s);
            ::_exit(!late && late.error() == timed_out ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(tester, &status, 0), tester);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        // Exit 2 means the filter could not be installed, so this machine cannot exercise the
        // fallback.
        if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "seccomp filters are not available here";
        // 3: the answer did not come; 4: the limit did not hold.
        EXPECT_EQ(WEXITSTATUS(status), 0) << (pidfd ? "with" : "without") << " a pidfd";
    }
}

// Each failure carries the system's errno text after a fixed prefix: a missing file, a file
// without execute permission, and a file the kernel cannot execute.
TEST(OutlookRunnerStartTest, FailsWithTheSystemsTextWhenPowerShellCannotStart) {
    TempHome home;
    const fs::path bin = home.root / "bin";
    fs::create_directories(bin);
    home.set_env("PATH", bin.string());
    const std::string prefix = "Não foi possível executar o PowerShell: ";

    auto missing = run_to_end("x", 10s);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), prefix + "No such file or directory");

    testing::write_file(bin / "powershell.exe", "#!/bin/sh\necho '{}'\n");
    // Read and write only, so exec fails with EACCES.
    fs::permissions(bin / "powershell.exe", fs::perms::owner_read | fs::perms::owner_write);
    auto not_executable = run_to_end("x", 10s);
    ASSERT_FALSE(not_executable);
    EXPECT_EQ(not_executable.error(), prefix + "Permission denied");

    // Without a "#!" line execvp would hand it to /bin/sh; the runner uses no shell.
    testing::write_file(bin / "powershell.exe", "echo '{}'\n");
    // Executable now, but without a #! line exec fails with ENOEXEC instead of falling back to a
    // shell.
    fs::permissions(bin / "powershell.exe", fs::perms::owner_all);
    auto not_a_program = run_to_end("x", 10s);
    ASSERT_FALSE(not_a_program);
    EXPECT_EQ(not_a_program.error(), prefix + "Exec format error");
}

}  // namespace
}  // namespace orvalis
