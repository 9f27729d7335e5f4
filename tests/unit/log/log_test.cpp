// The log is written by child processes that inherit the test folder as $TMPDIR, as separate
// runs of the program would.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/log.hpp"
#include "platform/os/os.hpp"
#include "platform/panic.hpp"
#include "support/test_folder.hpp"

namespace brivelta::log {
namespace {

namespace fs = std::filesystem;
using testing::log_messages;
using testing::read_bytes;
using testing::run_in_child;
using testing::TestFolder;

// Appends each message from a forked child with a clean exit; being a void helper, a failed ASSERT
// only returns from here, not from the calling test.
void write_in_child(const std::vector<std::string>& messages) {
    const auto child = run_in_child([&] {
        for (const auto& message : messages) append_log_line(message);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    ASSERT_EQ(child.exit_code, 0);
}

// Takes one entry "[unix N]  MESSAGE\n" off the front of the log; N must be a time within
// [earliest, latest], written without leading zeros.
::testing::AssertionResult take_entry(std::string_view& log, std::string_view message, std::uint64_t earliest,
                                      std::uint64_t latest) {
    if (!log.starts_with("[unix ")) return ::testing::AssertionFailure() << "no prefix at: " << log;
    // Six is the length of "[unix ".
    log.remove_prefix(6);
    const std::size_t digits = log.find_first_not_of("0123456789");
    // Zero means no digits follow the prefix; npos means the log ends inside the digits.
    if (digits == 0 || digits == std::string_view::npos) return ::testing::AssertionFailure() << "no time stamp";
    // A lone "0" passes, while "012" is rejected.
    if (log[0] == '0' && digits > 1) return ::testing::AssertionFailure() << "leading zero";
    std::uint64_t seconds = 0;
    std::from_chars(log.data(), log.data() + digits, seconds);
    if (seconds < earliest || seconds > latest) return ::testing::AssertionFailure() << "time stamp " << seconds;
    log.remove_prefix(digits);
    // Two blanks follow the bracket, then the message byte for byte and one line feed, as in
    // "[unix 42]  x\n".
    const std::string rest = "]  " + std::string(message) + "\n";
    if (!log.starts_with(rest)) return ::testing::AssertionFailure() << "entry differs at: " << log;
    log.remove_prefix(rest.size());
    return ::testing::AssertionSuccess();
}

TEST(Log, EntriesAreTheTimeStampTwoBlanksTheMessageUnchangedAndALineFeed) {
    TestFolder folder;
    // An empty message, embedded line feeds, blanks, a tab, a trailing CR and text that itself
    // looks like an entry show that messages are written unchanged, with no escaping.
    const std::vector<std::string> messages = {
        "запуск", "", "первая строка\nвторая строка\n\nчетвёртая", "  blanks and \t tab\r", "FATAL: [unix 1]  x",
    };
    // Reading the clock before and after the child bounds every time stamp the child can write.
    const auto earliest = platform::os::unix_seconds_now();
    write_in_child(messages);
    const auto latest = platform::os::unix_seconds_now();

    const auto content = read_bytes(folder.log_file());
    ASSERT_TRUE(content);
    std::string_view log = *content;
    for (const auto& message : messages) ASSERT_TRUE(take_entry(log, message, earliest, latest));
    // Nothing may follow the last entry.
    EXPECT_TRUE(log.empty()) << "left over: " << log;
}

// Two separate runs: the second's entries follow the first's, so a run appends to the log instead
// of truncating it.
TEST(Log, EveryRunAppendsAfterTheEntriesBeforeIt) {
    TestFolder folder;
    write_in_child({"запуск", "окно и трей созданы"});
    write_in_child({"запуск", "FATAL: не удалось запустить приложение: boom"});
    EXPECT_EQ(log_messages(folder.log_file()),
              (std::vector<std::string>{"запуск", "окно и трей созданы", "запуск",
                                        "FATAL: не удалось запустить приложение: boom"}));
}

// Removing the file mid-run takes "before" with it; the next entry makes a new file holding only
// "after".
TEST(Log, ALogDeletedWhileRunningIsCreatedAnewByTheNextEntry) {
    TestFolder folder;
    const auto child = run_in_child([&] {
        append_log_line("before");
        fs::remove(folder.log_file());
        append_log_line("after");
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0);
    EXPECT_EQ(log_messages(folder.log_file()), std::vector<std::string>{"after"});
}

// With the temporary folder removed, an entry neither fails the child nor prints to standard
// error, and the folder is not recreated.
TEST(Log, AMissingTemporaryFolderLosesTheEntrySilently) {
    TestFolder folder;
    fs::remove(folder.tmp());
    const auto child = run_in_child([] {
        append_log_line("lost");
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exit_code, 0);
    EXPECT_TRUE(child.standard_error.empty());
    EXPECT_FALSE(fs::exists(folder.tmp()));
}

// Another user can put anything under the log's name in a shared temporary folder: the entry
// is dropped, nothing is followed, nothing blocks and nothing that is there changes.
TEST(Log, ANameTakenByAnythingButOurOwnFileDropsTheEntry) {
    // Six things another user could leave under the log's name, each set up in a fresh test
    // folder.
    enum class Kind { link_to_file, dangling_link, foreign_file, pipe, folder_of_that_name, hard_link };
    for (const Kind kind : {Kind::link_to_file, Kind::dangling_link, Kind::foreign_file, Kind::pipe,
                            Kind::folder_of_that_name, Kind::hard_link}) {
        // SCOPED_TRACE labels each failure with the kind's number.
        SCOPED_TRACE(static_cast<int>(kind));
        TestFolder folder;
        const fs::path log = folder.log_file();
        const fs::path target = folder.path() / "target";
        switch (kind) {
            case Kind::link_to_file:
                testing::write_bytes(target, "precious\n");
                fs::create_symlink(target, log);
                break;
            case Kind::dangling_link: fs::create_symlink(target, log); break;
            case Kind::foreign_file:
                // Giving a file to another owner needs root, so without it continue moves on to
                // the next kind.
                if (::geteuid() != 0) {
                    std::cerr << "not root: the foreign-owned case is skipped\n";
                    continue;
                }
                testing::write_bytes(log, "someone else's\n");
                // The file is given to a uid and gid other than root's, so it is not owned by the
                // writing process.
                ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
                break;
            // Opening a FIFO for writing blocks while nothing reads it, which is what the alarm in
            // the child guards against.
            case Kind::pipe: ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); break;
            case Kind::folder_of_that_name: fs::create_directory(log); break;
            case Kind::hard_link:
                // The user's own file under a second name: owned by us and regular, yet not
                // the log.
                testing::write_bytes(target, "precious\n");
                fs::create_hard_link(target, log);
                break;
        }
        const auto child = run_in_child([] {
            ::alarm(20);  // a writer that blocks on the name ends here instead of hanging the test
            append_log_line("entry");
            return 0;
        });
        // A child killed by a signal, such as the alarm's, did not exit, and the signal is shown.
        ASSERT_TRUE(child.exited) << "signal " << child.signal;
        EXPECT_EQ(child.exit_code, 0);

        switch (kind) {
            case Kind::link_to_file:
                // The link is still a link and its target keeps its bytes, so nothing was
                // followed.
                EXPECT_TRUE(fs::is_symlink(log));
                EXPECT_EQ(read_bytes(target), "precious\n");
                break;
            case Kind::dangling_link:
                EXPECT_TRUE(fs::is_symlink(log));
                // Nothing was created through the dangling link.
                EXPECT_FALSE(fs::exists(target));
                break;
            case Kind::foreign_file: EXPECT_EQ(read_bytes(log), "someone else's\n"); break;
            case Kind::pipe: EXPECT_TRUE(fs::is_fifo(log)); break;
            // Nothing was written into the folder of that name.
            case Kind::folder_of_that_name: EXPECT_TRUE(fs::is_empty(log)); break;
            case Kind::hard_link:
                EXPECT_EQ(read_bytes(target), "precious\n");
                // The count of 2 shows neither name was removed or replaced, and the shared bytes
                // are unchanged.
                EXPECT_EQ(fs::hard_link_count(log), 2u);
                break;
        }
    }
}

TEST(Log, ConcurrentWritersLoseAndTearNoEntry) {
    // Eight writers of 1000 entries each, so 8000 entries in all.
    constexpr int kWriters = 8;
    constexpr int kEntries = 1000;
    TestFolder folder;
    // The children wait on the pipe until the parent closes it, so that all write at once.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char ignored;
            // read returns 0 only when every write end is closed: each child closed its own just
            // before and the parent closes its copy after forking all, so no child starts early.
            while (::read(start[0], &ignored, 1) > 0) {
            }
            // Padding differs per writer in length (100 to 359 bytes) and letter ('a' to 'h'), so
            // a torn or mixed entry fails the exact comparison below.
            const std::string padding(100 + writer * 37, static_cast<char>('a' + writer));
            for (int entry = 0; entry < kEntries; ++entry) {
                append_log_line("writer " + std::to_string(writer) + " entry " + std::to_string(entry) + " " + padding);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);
    // Each child must exit with 0 before the log is read.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const auto messages = log_messages(folder.log_file());
    // Exactly 8000 messages shows no entry was lost and none split in two.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kWriters * kEntries));
    // next holds each writer's expected entry number; writers may interleave freely, but one
    // writer's entries must appear as 0, 1, 2 and so on.
    std::vector<int> next(kWriters, 0);
    for (const auto& message : messages) {
        int writer = -1;
        int entry = -1;
        char tail[2] = {};
        // %1s needs at least one non-blank character after the entry number, so 3 means the
        // padding has begun.
        ASSERT_EQ(std::sscanf(message.c_str(), "writer %d entry %d %1s", &writer, &entry, tail), 3) << message;
        ASSERT_TRUE(writer >= 0 && writer < kWriters) << message;
        ASSERT_EQ(entry, next[writer]) << "each writer's entries arrive whole and in order";
        ++next[writer];
        const std::string expected = "writer " + std::to_string(writer) + " entry " + std::to_string(entry) + " " +
                                     std::string(100 + writer * 37, static_cast<char>('a' + writer));
        // Rebuilding the whole message catches a cut or foreign byte anywhere in the padding.
        ASSERT_EQ(message, expected);
    }
}

// --- panics ---------------------------------------------------------------------------------

TEST(PanicReport, TextIsLocationThenMessageOnTheNextLine) {
    // Report fields run file, line, column, optional message; text adds a colon, a line feed and
    // the message only when a message is present, so an empty message gives "panicked at
    // a.cpp:1:1:\n".
    struct Case {
        platform::PanicReport report;
        std::string_view text;
    };
    const Case cases[] = {
        {{"src/main.cpp", 12, 5, "сбой"}, "panicked at src/main.cpp:12:5:\nсбой"},
        {{"src/main.cpp", 12, 5, std::nullopt}, "panicked at src/main.cpp:12:5"},
        {{"a.cpp", 1, 1, ""}, "panicked at a.cpp:1:1:\n"},
        {{"a.cpp", 7, 30, "one\ntwo"}, "panicked at a.cpp:7:30:\none\ntwo"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.report.text(), c.text);
}

// The location a panic reports: this file, the given line, and a column.
std::string location_pattern(int line) { return std::string(__FILE__) + ":" + std::to_string(line) + ":"; }

// Each panic stands on the line after its line number.
constexpr int kWithMessageLine = __LINE__ + 1;
[[noreturn]] void panic_with_message() { platform::panic("регистрация горячих клавиш: first line\nsecond line"); }
// The panic call must stay on the line after each of these constants, or the expected location
// shifts.
constexpr int kWithoutMessageLine = __LINE__ + 1;
[[noreturn]] void panic_with_no_message() { platform::panic_without_message(); }
constexpr int kBoomLine = __LINE__ + 1;
[[noreturn]] void panic_boom() { platform::panic("boom"); }

// In a child, the log's panic hook is installed and two panics are caught; the hook is expected to
// log "PANIC: " with the report and write nothing to standard error.
TEST(Panic, TheHookLogsTheReportAtTheCallSiteInPlaceOfTheDefault) {
    TestFolder folder;
    const auto child = run_in_child([] {
        platform::set_panic_hook(panic_hook);
        const auto first = platform::catch_panic(panic_with_message);
        const auto second = platform::catch_panic(panic_with_no_message);
        // Exit code 0 only if the first report has a message and the second has none.
        return first && first->message && second && !second->message ? 0 : 1;
    });
    ASSERT_EQ(child.exit_code, 0) << "both panics unwind to the boundary with their reports";
    EXPECT_EQ(child.standard_error, "") << "the hook replaces the default report";

    const auto messages = log_messages(folder.log_file());
    ASSERT_EQ(messages.size(), 2u);
    const std::string first_prefix = "PANIC: panicked at " + location_pattern(kWithMessageLine);
    ASSERT_TRUE(messages[0].starts_with(first_prefix)) << messages[0];
    const std::string column_and_message = messages[0].substr(first_prefix.size());
    // The column's value is not checked, so its digits are skipped and only the text after them is
    // compared.
    const std::size_t column_end = column_and_message.find_first_not_of("0123456789");
    EXPECT_GT(column_end, 0u);
    EXPECT_EQ(column_and_message.substr(column_end), ":\nрегистрация горячих клавиш: first line\nsecond line");

    const std::string second_prefix = "PANIC: panicked at " + location_pattern(kWithoutMessageLine);
    ASSERT_TRUE(messages[1].starts_with(second_prefix)) << messages[1];
    const std::string column = messages[1].substr(second_prefix.size());
    EXPECT_FALSE(column.empty());
    // Without a message the entry ends right after the column, with no colon.
    EXPECT_EQ(column.find_first_not_of("0123456789"), std::string::npos) << "nothing after the column";
}

// With no hook set, the default writes the report and a line feed to standard error and creates no
// log file.
TEST(Panic, WithoutAHookTheReportGoesToStandardError) {
    TestFolder folder;
    const auto child = run_in_child([] {
        const auto report = platform::catch_panic(panic_boom);
        return report && report->message == "boom" ? 0 : 1;
    });
    ASSERT_EQ(child.exit_code, 0);
    EXPECT_TRUE(child.standard_error.starts_with("panicked at " + location_pattern(kBoomLine))) << child.standard_error;
    EXPECT_TRUE(child.standard_error.ends_with(":\nboom\n")) << child.standard_error;
    EXPECT_FALSE(fs::exists(folder.log_file()));
}

// Four threads each panic and catch on their own thread; the hook must log all four, in whatever
// order the threads run, hence the multiset.
TEST(Panic, TheHookRunsOnWhicheverThreadPanics) {
    TestFolder folder;
    const auto child = run_in_child([] {
        platform::set_panic_hook(panic_hook);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back(
                [i] { (void)platform::catch_panic([i] { platform::panic("worker " + std::to_string(i)); }); });
        }
        for (auto& thread : threads) thread.join();
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0);
    std::multiset<std::string> workers;
    for (const auto& message : log_messages(folder.log_file())) {
        ASSERT_TRUE(message.starts_with("PANIC: panicked at ")) << message;
        // The panic message follows the first line feed of each entry.
        workers.insert(message.substr(message.find('\n') + 1));
    }
    EXPECT_EQ(workers, (std::multiset<std::string>{"worker 0", "worker 1", "worker 2", "worker 3"}));
}

}  // namespace
}  // namespace brivelta::log
