// The log as the program writes it on Windows: the file in the temporary folder, the entry
// form, append-only sharing with other writers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <regex>

#include "log/log.hpp"
#include "platform/os/os.hpp"
#include "windows_support.hpp"

using namespace brivelta::windows_test;
using brivelta::log::append_log_line;

namespace {

class LogFile : public testing::Test {
protected:
    void SetUp() override { ::DeleteFileW(log_.c_str()); }
    void TearDown() override { ::DeleteFileW(log_.c_str()); }
    std::string content() const { return file_bytes(log_).value_or("<missing>"); }

    const std::filesystem::path log_ = system_temp_folder() / "brivelta-desktop.log";
};

TEST_F(LogFile, EntriesAreAppendedInTheirForm) {
    append_log_line("запуск");
    append_log_line("");
    append_log_line("PANIC: panicked at src/main.cpp:1:2:\nline two");
    const std::regex entries(
        "\\[unix [1-9][0-9]*\\]  \xD0\xB7\xD0\xB0\xD0\xBF\xD1\x83\xD1\x81\xD0\xBA\n"  // UTF-8 bytes
        "\\[unix [1-9][0-9]*\\]  \n"
        "\\[unix [1-9][0-9]*\\]  PANIC: panicked at src/main.cpp:1:2:\nline two\n");
    const auto text = content();
    EXPECT_TRUE(std::regex_match(text, entries)) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);  // line feeds alone
}

TEST_F(LogFile, ADeletedLogIsMadeAnewAndEarlierEntriesStay) {
    append_log_line("first");
    append_log_line("second");
    auto lines = lines_of(content());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("]  first"));
    EXPECT_TRUE(lines[1].ends_with("]  second"));

    // Deleting while another writer has the file open is allowed by its sharing.
    const HANDLE reader =
        ::CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    append_log_line("while read");
    ::CloseHandle(reader);
    ASSERT_TRUE(::DeleteFileW(log_.c_str()));
    append_log_line("after");
    lines = lines_of(content());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("]  after"));
}

TEST_F(LogFile, HeldWithoutSharingDropsEntriesUntilFree) {
    append_log_line("before");
    const HANDLE holder =
        ::CreateFileW(log_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    append_log_line("dropped");  // returns quietly
    ::CloseHandle(holder);
    append_log_line("resumed");
    const auto lines = lines_of(content());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("]  before"));
    EXPECT_TRUE(lines[1].ends_with("]  resumed"));
}

TEST_F(LogFile, AFolderInPlaceOfTheLogIsLeftAlone) {
    ASSERT_TRUE(::CreateDirectoryW(log_.c_str(), nullptr));
    append_log_line("nowhere");
    EXPECT_NE(::GetFileAttributesW(log_.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    ASSERT_TRUE(::RemoveDirectoryW(log_.c_str()));
}

TEST_F(LogFile, TwoProcessesAppendAtOnceWithoutLosingOrCuttingEntries) {
    // Wine places an append-only write at the end of the file as its own process last saw
    // it, so writers in two processes overwrite each other there; Windows appends atomically.
    if (running_under_wine()) GTEST_SKIP() << "Wine does not append atomically across processes";
    constexpr int count = 1500;
    const std::string event_name = "brivelta-log-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE go = ::CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
    ASSERT_NE(go, nullptr);
    const auto args = [&](const char* tag) {
        return L"--append-log " + std::wstring(tag, tag + std::strlen(tag)) + L" " + std::to_wstring(count) + L" " +
               std::wstring(event_name.begin(), event_name.end());
    };
    auto first = ChildProcess::start(this_program(), args("first"));
    auto second = ChildProcess::start(this_program(), args("second"));
    ASSERT_TRUE(first && second);
    ::Sleep(200);  // both are waiting for the signal by now, or soon
    ::SetEvent(go);
    EXPECT_EQ(first->wait(60000), 0u);
    EXPECT_EQ(second->wait(60000), 0u);
    ::CloseHandle(go);

    // Every entry whole and on its own line, each writer's entries in its own order.
    const std::regex entry(R"(\[unix [1-9][0-9]*\]  (first|second) ([0-9]+))");
    std::map<std::string, int> next;
    int interleavings = 0;
    std::string previous;
    for (const auto& line : lines_of(content())) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, entry)) << line;
        EXPECT_EQ(std::stoi(match[2]), next[match[1]]++) << line;
        if (!previous.empty() && previous != match[1]) ++interleavings;
        previous = match[1];
    }
    EXPECT_EQ(next["first"], count);
    EXPECT_EQ(next["second"], count);
    // Not required, but shows that the writers really met in the file.
    RecordProperty("interleavings", interleavings);
}

}  // namespace
