/*
 * Tests the save_snapshot and load_snapshot commands through snapshot::dispatch_command, installed
 * as the RecordingPlatform command handler, with the app data folder placed inside a test folder.
 * A save writes the string in its json argument byte for byte. A load answers that string, or null
 * when there is no file or the file is not UTF-8 or too big, and in the temporary folder also when
 * it is a link or belongs to another user. Other tests cover argument checks, exact command names,
 * the fallback to the temporary folder, error answers copied into the log, and saves that fail or
 * are killed yet keep the previous snapshot and leave no temporary file. save_in_child and a
 * forked writer run the saves that need to drop root, hit a file-size limit or be killed part-way
 * in a child process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "platform/os/os.hpp"
#include "snapshot/snapshot_commands.hpp"
#include "snapshot/snapshot_path.hpp"
#include "snapshot/snapshot_size.hpp"
#include "support/recording_platform.hpp"
#include "support/test_folder.hpp"

namespace brivelta {
namespace {

namespace fs = std::filesystem;
using platform::Json;
using testing::log_messages;
using testing::read_bytes;
using testing::write_bytes;

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Every invoke goes through dispatch_command; names it does not know are answered with a
        // not-found text.
        platform.state.command_handler = snapshot::dispatch_command;
        platform.state.app_data_dir = data_dir;
    }

    testing::Answer save(Json arguments) { return platform.invoke("save_snapshot", std::move(arguments)); }
    testing::Answer save_text(const std::string& text) { return save(Json{{"json", text}}); }
    testing::Answer load() { return platform.invoke("load_snapshot", Json::object()); }

    // Files other than the snapshot in its folder: a save must leave no temporary behind.
    std::vector<std::string> strays(const fs::path& where) const {
        // Errors are ignored, so a missing folder simply gives an empty list.
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(where, ignored)) {
            const auto name = entry.path().filename().string();
            if (name != snapshot::kSnapshotFileName && name != "brivelta-desktop.log") names.push_back(name);
        }
        return names;
    }

    testing::TestFolder folder;
    // Members are initialised in declaration order, so folder exists before data_dir and file are
    // derived from it. data_dir sits two levels below folder, so the first save has to create both
    // levels.
    fs::path data_dir = folder.path() / "roaming" / "ru.brivelta.desktop";
    // This literal must equal snapshot::kSnapshotFileName, which strays excludes by that constant.
    fs::path file = data_dir / "offline-snapshot.json";
    testing::RecordingPlatform platform;
};

// A load with no file neither creates folders nor writes to the log.
TEST_F(Snapshot, LoadBeforeAnySaveAnswersNullAndCreatesNothing) {
    const auto answer = load();
    EXPECT_TRUE(answer.resolved);
    EXPECT_TRUE(answer.value.is_null());
    EXPECT_FALSE(fs::exists(folder.path() / "roaming"));
    EXPECT_TRUE(log_messages(folder.log_file()).empty());
}

TEST_F(Snapshot, SavedTextIsStoredAndReturnedByteForByte) {
    // Each text is saved, read back from disk and loaded: an empty file answers "", text that is
    // not JSON is kept unchecked, a byte-order mark is kept, and the explicit length 10 keeps the
    // embedded NUL.
    const std::string texts[] = {
        R"({"date":"2024-05-01","items":[]})",
        "",                            // an empty file, answered as "" and not as null
        "not json {",                  // stored without any check
        "\xEF\xBB\xBF{\"bom\":true}",  // the byte-order mark stays its first character
        "Запись: Иванова, 10:00\n\r\ttab",
        std::string("nul\0inside", 10),
    };
    for (const auto& text : texts) {
        const auto saved = save_text(text);
        EXPECT_TRUE(saved.resolved) << saved.value;
        EXPECT_TRUE(saved.value.is_null());
        EXPECT_EQ(read_bytes(file), text);
        const auto loaded = load();
        EXPECT_TRUE(loaded.resolved);
        ASSERT_TRUE(loaded.value.is_string()) << loaded.value;
        EXPECT_EQ(loaded.value.get<std::string>(), text);
    }
    EXPECT_TRUE(strays(data_dir).empty());
    EXPECT_TRUE(log_messages(folder.log_file()).empty());
}

// A 10,000-byte file followed by a 5-byte save reads back as exactly 5 bytes, so the old file is
// fully replaced and not overwritten in place.
TEST_F(Snapshot, ASecondShorterSaveReplacesTheFirstCompletely) {
    ASSERT_TRUE(save_text(std::string(10'000, 'x')).resolved);
    ASSERT_TRUE(save_text("short").resolved);
    EXPECT_EQ(read_bytes(file), "short");
    EXPECT_EQ(load().value, "short");
}

TEST_F(Snapshot, FirstSaveCreatesTheIdentifierFolder) {
    ASSERT_FALSE(fs::exists(data_dir.parent_path()));
    ASSERT_TRUE(save_text("{}").resolved);
    EXPECT_TRUE(fs::is_directory(data_dir));
    EXPECT_EQ(read_bytes(file), "{}");
}

// Save ignores keys other than json, and load ignores its arguments entirely, even when they are
// not an object.
TEST_F(Snapshot, ExtraArgumentsAreIgnored) {
    EXPECT_TRUE(save(Json{{"json", "kept"}, {"other", 5}}).resolved);
    EXPECT_EQ(platform.invoke("load_snapshot", Json{{"json", "ignored"}}).value, "kept");
    EXPECT_EQ(platform.invoke("load_snapshot", Json("not an object")).value, "kept");
}

// Each rejection names the argument, the command and what was wrongly sent. Because no folder is
// created and nothing is logged, the arguments are checked before any file is touched.
TEST_F(Snapshot, BadArgumentsAreRejectedNamingTheArgumentAndCommandAndTouchNothing) {
    struct Case {
        // The variant lets a case hand invoke either a JSON value or a raw byte body.
        std::variant<Json, std::vector<std::uint8_t>> arguments;
        std::string why;
    };
    const Case cases[] = {
        {Json::object(), "missing"},
        {Json{{"JSON", "x"}}, "missing"},
        {Json{{"json", 42}}, "a number"},
        {Json{{"json", nullptr}}, "null"},
        {Json{{"json", Json::object()}}, "an object"},
        {Json::array({"x"}), "an array"},
        {std::vector<std::uint8_t>{'{', '}'}, "raw bytes"},
    };
    for (const auto& c : cases) {
        const auto answer = platform.invoke("save_snapshot", c.arguments);
        EXPECT_FALSE(answer.resolved);
        ASSERT_TRUE(answer.value.is_string());
        const auto text = answer.value.get<std::string>();
        EXPECT_NE(text.find("`json`"), std::string::npos) << text;
        EXPECT_NE(text.find("`save_snapshot`"), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "roaming"));
    EXPECT_TRUE(log_messages(folder.log_file()).empty());
}

// Only the exact lowercase names are commands. Near misses are rejected without any file being
// written.
TEST_F(Snapshot, OnlyTheExactNamesAreCommands) {
    for (std::string name : {"Save_snapshot", "save_snapshot ", " load_snapshot", "load_Snapshot", "snapshot", ""}) {
        const auto answer = platform.invoke(name, Json{{"json", "x"}});
        EXPECT_FALSE(answer.resolved);
        EXPECT_EQ(answer.value, "Command " + name + " not found");
    }
    EXPECT_FALSE(fs::exists(file));
}

// Loading checks UTF-8 strictly. Truncated sequences, overlong forms, surrogates, code points
// above U+10FFFF and broken continuation bytes all answer null, yet the command still resolves.
TEST_F(Snapshot, ContentThatIsNotUtf8LoadsAsNull) {
    fs::create_directories(data_dir);
    const std::pair<std::string, bool> contents[] = {
        {"\xC3\xA9t\xC3\xA9", true},          // two-byte forms
        {"\xF0\x9F\x93\x85 calendar", true},  // a four-byte form
        {"\xFF", false},
        {"ab\xC3", false},            // cut short
        {"\xC0\x80", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE2\x82x", false},         // a broken continuation
    };
    for (const auto& [bytes, valid] : contents) {
        write_bytes(file, bytes);
        const auto answer = load();
        EXPECT_TRUE(answer.resolved);
        if (valid) {
            EXPECT_EQ(answer.value, bytes);
        } else {
            EXPECT_TRUE(answer.value.is_null()) << answer.value;
        }
    }
}

TEST_F(Snapshot, WithoutADataFolderTheFileLiesInTheTemporaryFolder) {
    // With no data folder the file goes straight into the temporary folder, without an identifier
    // subfolder.
    platform.state.app_data_dir = fail("no roaming folder");
    EXPECT_EQ(snapshot::snapshot_path(platform.state.handle), folder.tmp() / "offline-snapshot.json");
    EXPECT_TRUE(load().value.is_null());
    ASSERT_TRUE(save_text("beside the log").resolved);
    EXPECT_EQ(read_bytes(folder.tmp() / "offline-snapshot.json"), "beside the log");
    EXPECT_EQ(load().value, "beside the log");
    EXPECT_FALSE(fs::exists(folder.tmp() / "ru.brivelta.desktop"));
}

// A load of the link answers null. The save replaces the link itself rather than writing through
// it, so the link's target keeps its bytes.
TEST_F(Snapshot, InTheSharedFolderALinkIsNeverFollowed) {
    platform.state.app_data_dir = fail("no roaming folder");
    const auto target = folder.path() / "victim";
    write_bytes(target, "someone else's file");
    fs::create_symlink(target, folder.tmp() / "offline-snapshot.json");

    EXPECT_TRUE(load().value.is_null());
    ASSERT_TRUE(save_text("mine").resolved);
    EXPECT_EQ(read_bytes(target), "someone else's file");
    EXPECT_FALSE(fs::is_symlink(folder.tmp() / "offline-snapshot.json"));
    EXPECT_EQ(load().value, "mine");
}

TEST_F(Snapshot, AFileOfAnotherUserIsNotLoaded) {
    // Only root can change a file's owner, so this test is skipped for other users.
    if (::geteuid() != 0) GTEST_SKIP() << "handing a file to another user needs root";
    platform.state.app_data_dir = fail("no roaming folder");
    const auto planted = folder.tmp() / "offline-snapshot.json";
    write_bytes(planted, R"({"planted":true})");
    // Handing the file to a different user and group is enough for load to refuse it.
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(load().value.is_null());
}

// Save fails with the operating system's error text, and the log line repeats it after a fixed
// prefix. Load then answers null, and no temporary file is left behind.
TEST_F(Snapshot, AFolderWhereTheFileShouldBeFailsTheSaveAndLoadsNull) {
    fs::create_directories(file);
    const auto answer = save_text("{}");
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.value, "Is a directory (os error 21)");
    EXPECT_EQ(log_messages(folder.log_file()),
              (std::vector<std::string>{"снимок не записан: Is a directory (os error 21)"}));
    EXPECT_TRUE(load().value.is_null());
    EXPECT_TRUE(strays(data_dir).empty());
}

TEST_F(Snapshot, AFolderThatCannotBeCreatedFailsTheSave) {
    // A plain file where the data folder's parent should be makes folder creation fail.
    write_bytes(folder.path() / "roaming", "a file, not a folder");
    const auto answer = save_text("{}");
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.value, "Not a directory (os error 20)");
    EXPECT_EQ(log_messages(folder.log_file()),
              (std::vector<std::string>{"снимок не записан: Not a directory (os error 20)"}));
}

// Runs one save in a forked child and hands its answer back through a pipe.
testing::Answer save_in_child(testing::RecordingPlatform& platform, const std::string& text,
                              const std::function<void()>& prepare_child) {
    int ends[2];
    // If the pipe cannot be created, a default-constructed Answer is returned and the caller's
    // expectations fail on it.
    if (::pipe(ends) != 0) return {};
    const auto child = testing::run_in_child([&] {
        ::close(ends[0]);
        // prepare_child runs in the child before the save, so changes to privileges or limits
        // never reach the test process.
        prepare_child();
        const auto answer = platform.invoke("save_snapshot", Json{{"json", text}});
        const auto report = Json{{"resolved", answer.resolved}, {"value", answer.value}}.dump();
        // The child exits with 0 only if the whole report went out in one write.
        return ::write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 0 : 1;
    });
    ::close(ends[1]);
    std::string report;
    char buffer[1024];
    // Reading stops at end of file, which comes only because the parent closed its own write end
    // just above.
    for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, count);
    ::close(ends[0]);
    EXPECT_TRUE(child.exited && child.exit_code == 0) << child.standard_error;
    const auto parsed = Json::parse(report, nullptr, false);
    // A report that does not parse yields a default-constructed Answer.
    if (parsed.is_discarded()) return {};
    return {parsed["resolved"].get<bool>(), parsed["value"]};
}

// Making the data folder read-only makes the save fail with permission denied. The previous text
// still loads, and no temporary file remains.
TEST_F(Snapshot, AnUnwritableFolderKeepsThePreviousSnapshotAndLogsTheFailure) {
    ASSERT_TRUE(save_text("previous").resolved);
    fs::permissions(data_dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root writes anywhere, so the child gives up root first; it must still reach the
    // folders and be able to create the log.
    fs::permissions(folder.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(folder.tmp(), fs::perms::all);
    const auto answer = save_in_child(platform, "new", [] {
        // Exit code 3 marks a child that could not drop root; save_in_child's exit-code
        // expectation then fails.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    });
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.value, "Permission denied (os error 13)");
    EXPECT_EQ(log_messages(folder.log_file()),
              (std::vector<std::string>{"снимок не записан: Permission denied (os error 13)"}));
    EXPECT_EQ(load().value, "previous");
    EXPECT_TRUE(strays(data_dir).empty());
}

TEST_F(Snapshot, AWriteThatFailsPartWayKeepsThePreviousSnapshotAndLeavesNoTemporary) {
    // Ignoring SIGXFSZ makes a write past the 4096-byte limit fail with an error instead of
    // killing the child. The 1 MiB text is far past that limit.
    ASSERT_TRUE(save_text("previous").resolved);
    // A file-size limit makes the write fail after its first bytes, as a full disk would.
    const auto answer = save_in_child(platform, std::string(1 << 20, 'n'), [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.value, "File too large (os error 27)");
    EXPECT_EQ(log_messages(folder.log_file()),
              (std::vector<std::string>{"снимок не записан: File too large (os error 27)"}));
    EXPECT_EQ(load().value, "previous");
    EXPECT_TRUE(strays(data_dir).empty());
}

// The limit is inclusive: exactly kSnapshotMaxBytes is saved, and one byte more is refused. The
// error text gives 8388609 against 8388608, the file keeps the earlier text, and no temporary file
// is left.
TEST_F(Snapshot, ASaveBeyondTheSizeLimitIsRefusedLoggedAndKeepsThePreviousSnapshot) {
    const std::string at_limit(snapshot::kSnapshotMaxBytes, 'a');
    ASSERT_TRUE(save_text(at_limit).resolved);
    EXPECT_EQ(load().value, at_limit);

    const auto answer = save_text(std::string(snapshot::kSnapshotMaxBytes + 1, 'b'));
    EXPECT_FALSE(answer.resolved);
    const std::string error = "the snapshot is 8388609 bytes, more than the limit of 8388608 bytes";
    EXPECT_EQ(answer.value, error);
    EXPECT_EQ(log_messages(folder.log_file()), (std::vector<std::string>{"снимок не записан: " + error}));
    EXPECT_EQ(read_bytes(file), at_limit);
    EXPECT_TRUE(strays(data_dir).empty());
}

TEST_F(Snapshot, AFileBeyondTheSizeLimitLoadsAsNullWithoutBeingRead) {
    fs::create_directories(data_dir);
    // A sparse file of 1 GiB: reading it whole would take seconds and a gigabyte of memory.
    {
        std::ofstream out(file, std::ios::binary);
        // Seeking to 2^30 - 1 and writing one byte gives a file of exactly 2^30 bytes.
        out.seekp((std::int64_t{1} << 30) - 1);
        out.put('}');
    }
    ASSERT_EQ(fs::file_size(file), std::uintmax_t{1} << 30);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_TRUE(load().value.is_null());
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // The peak resident size grows by far less than the file's size (kilobytes here).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);

    // One byte over the limit is refused as well; at the limit it loads.
    write_bytes(file, std::string(snapshot::kSnapshotMaxBytes + 1, '1'));
    EXPECT_TRUE(load().value.is_null());
    write_bytes(file, std::string(snapshot::kSnapshotMaxBytes, '1'));
    EXPECT_EQ(load().value, std::string(snapshot::kSnapshotMaxBytes, '1'));
    EXPECT_TRUE(log_messages(folder.log_file()).empty());
}

TEST_F(Snapshot, ASaveKilledHalfWayLeavesThePreviousSnapshotReadable) {
    const std::string previous = R"({"date":"2024-05-01"})";
    ASSERT_TRUE(save_text(previous).resolved);

    // Kill the child once its temporary file holds part of a large text; a child that
    // finished first is tried again with a larger one. Texts this large are beyond what a
    // save accepts, so the child writes through the same file replacement the save uses.
    bool killed_mid_write = false;
    // The size doubles from 64 to 128 to 256 MiB, so at most three children are tried.
    for (std::size_t size = std::size_t{64} << 20; size <= (std::size_t{256} << 20) && !killed_mid_write; size *= 2) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)platform::os::replace_file(file, std::string(size, 'z'));
            ::_exit(0);
        }
        bool seen_partial = false;
        for (int poll = 0; poll < 200'000 && !seen_partial; ++poll) {
            for (const auto& name : strays(data_dir)) {
                std::error_code ignored;
                // A temporary file with data in it shows the child is part-way through writing.
                if (fs::file_size(data_dir / name, ignored) > 0 && !ignored) seen_partial = true;
            }
            // If the child ends before data is seen, polling stops and that try does not count.
            if (::waitpid(child, nullptr, WNOHANG) == child) break;
        }
        if (seen_partial) ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A try counts only if partial data was seen and the child died by a signal; a child that
        // finished between the poll and the kill does not.
        killed_mid_write = seen_partial && WIFSIGNALED(status);
        if (!killed_mid_write) {
            // A finished save replaced the file with the large text, so the previous snapshot is
            // saved again before the next try.
            ASSERT_TRUE(save_text(previous).resolved);  // undo the finished save
        }
    }
    ASSERT_TRUE(killed_mid_write) << "every save finished before it could be killed";
    EXPECT_EQ(load().value, previous);
}

}  // namespace
}  // namespace brivelta
