#pragma once
// Lines that the desktop layer adds to the program's log (a fallback it took, a limit it hit).
// The program installs its log writer at start-up, next to the panic hook; until then, and in
// tests that install none, the lines go nowhere.

#include <string_view>

namespace brivelta::platform {

using LogWriter = void (*)(std::string_view message);

void set_log_writer(LogWriter writer);

// Callable from any thread.
void log_line(std::string_view message);

}  // namespace brivelta::platform
