// The test build of the program: the program's own start-up on the Windows backend, with the
// recording web view in place of the missing one.
#include <source_location>

#include "platform/win32/win32_platform.hpp"
#include "recording_webview.hpp"
#include "shell/shell_main.hpp"

int main() {
    static const auto platform =
        brivelta::platform::win32::create_platform(brivelta::windows_test::create_recording_engine());
    return brivelta::shell::shell_main(*platform, std::source_location::current());
}
