// The program's entry point. The call site recorded here is where a failing step of the
// application context build reports its panic.
#include <source_location>

#include "platform/desktop_platform.hpp"
#include "shell/shell_main.hpp"

int main() {
    return brivelta::shell::shell_main(brivelta::platform::desktop_platform(), std::source_location::current());
}
