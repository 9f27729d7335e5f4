// The test build of the program where Windows can make no top-level window: Wine without a
// display. Window creation at the first event fails, and that is the panic with exit code 101,
// before the setup step could build a tray.
#include <gtest/gtest.h>

#include <windows.h>

#include <regex>

#include "windows_support.hpp"

using namespace brivelta::windows_test;

namespace {

TEST(StandInStartup, AWindowTheSystemCannotCreateIsAPanicWithCode101AndNoTray) {
    const auto log = system_temp_folder() / "brivelta-desktop.log";
    ::DeleteFileW(log.c_str());
    auto child = ChildProcess::start(build_machine_path(BRIVELTA_STAND_IN_EXE), L"");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->wait(60000), 101u);

    const auto lines = lines_of(file_bytes(log).value_or(""));
    ASSERT_EQ(lines.size(), 3u) << file_bytes(log).value_or("");
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[unix [1-9][0-9]*\]  запуск)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[unix [1-9][0-9]*\]  PANIC: panicked at .+:[0-9]+:[0-9]+:)")))
        << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Failed to setup app: cannot create the window `main`: ")) << lines[2];
    ::DeleteFileW(log.c_str());
}

}  // namespace
