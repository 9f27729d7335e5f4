// The entry point is compiled into this test with its main() renamed; the shell_main and
// desktop_platform it calls are this file's own, so the test sees what the entry point hands
// over. (The real shell_main is in a file of its own, which this binary therefore does not
// link.)
#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "platform/desktop_platform.hpp"
#include "shell/shell_main.hpp"
#include "support/recording_platform.hpp"

namespace {
brivelta::testing::RecordingPlatform the_desktop;
brivelta::platform::Platform* handed_platform = nullptr;
std::source_location handed_site;
}  // namespace

namespace brivelta::platform {
Platform& desktop_platform() { return the_desktop; }
}  // namespace brivelta::platform

namespace brivelta::shell {
int shell_main(platform::Platform& platform, std::source_location context_site) {
    handed_platform = &platform;
    handed_site = context_site;
    return 42;
}
}  // namespace brivelta::shell

#define main entry_point_main
#include "../../../src/main.cpp"
#undef main

namespace {

TEST(EntryPoint, HandsTheDesktopAndItsOwnCallSiteToShellMain) {
    EXPECT_EQ(entry_point_main(), 42);
    EXPECT_EQ(handed_platform, &the_desktop);
    const std::string file = handed_site.file_name();
    EXPECT_TRUE(file.ends_with("src/main.cpp")) << file;
    EXPECT_GT(handed_site.line(), 0u);
}

}  // namespace
