#pragma once
// The program's unrecoverable error. panic() runs the installed hook on the panicking thread
// and then unwinds with PanicUnwind, which only the boundaries catch: the entry point, the
// context thread and every trampoline through which the desktop calls a handler.
// PanicUnwind deliberately does not derive from std::exception.

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>

namespace brivelta::platform {

struct PanicReport {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::optional<std::string> message;

    // "panicked at FILE:LINE:COLUMN", then ":\n" and the message when there is one.
    std::string text() const;
};

using PanicHook = void (*)(const PanicReport&);

// Replaces the default report (one line on standard error) for every later panic.
void set_panic_hook(PanicHook hook);

struct PanicUnwind {
    PanicReport report;
};

[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());
[[noreturn]] void panic_without_message(std::source_location where = std::source_location::current());

// Reports a failure as a panic (the hook, else the default report) without unwinding: for a
// boundary that has already caught what would otherwise have gone on unwinding.
void run_panic_hook(std::string message, std::source_location where);

// Runs body; a panic inside it is caught and returned (the hook has already run).
template <class F>
std::optional<PanicReport> catch_panic(F&& body) {
    try {
        body();
        return std::nullopt;
    } catch (PanicUnwind& unwind) {
        return std::move(unwind.report);
    }
}

}  // namespace brivelta::platform
