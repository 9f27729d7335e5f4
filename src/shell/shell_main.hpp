#pragma once

#include <source_location>

#include "platform/desktop.hpp"

namespace brivelta::shell {

// The program's start-up and event loop; returns the process's exit code. context_site is
// where a failing step of the context build reports its panic: the entry point's call.
int shell_main(platform::Platform& platform, std::source_location context_site);

}  // namespace brivelta::shell
