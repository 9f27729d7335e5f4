#pragma once
// The program's plain-text log, "brivelta-desktop.log" in the user's temporary folder: one
// entry per event, "[unix SECONDS]  MESSAGE\n", appended by every run and every running copy.

#include <string_view>

#include "platform/panic.hpp"

namespace brivelta::log {

// Appends one entry. Callable from any thread at any time; keeps nothing open between calls
// and reports no failure: an entry that cannot be written is lost.
void append_log_line(std::string_view message);

// The process's panic hook: logs "PANIC: " and the report's text on the panicking thread.
void panic_hook(const platform::PanicReport& report);

}  // namespace brivelta::log
