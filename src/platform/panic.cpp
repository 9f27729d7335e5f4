#include "platform/panic.hpp"

#include <atomic>
#include <cstdio>
#include <utility>

namespace brivelta::platform {
namespace {

// Read by whichever thread panics, so it is atomic rather than guarded by a lock that a
// panicking thread might already hold.
std::atomic<PanicHook> installed_hook{nullptr};

// Without a hook the report goes to standard error in one piece (the stream is unbuffered, so
// this is one write), so that reports of threads that panic together do not interleave.
void default_report(const PanicReport& report) {
    const std::string text = report.text() + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

PanicReport report_to_hook(std::optional<std::string> message, std::source_location where) {
    PanicReport report{where.file_name(), where.line(), where.column(), std::move(message)};
    if (const PanicHook hook = installed_hook.load(std::memory_order_acquire)) {
        hook(report);
    } else {
        default_report(report);
    }
    return report;
}

[[noreturn]] void raise(std::optional<std::string> message, std::source_location where) {
    throw PanicUnwind{report_to_hook(std::move(message), where)};
}

}  // namespace

std::string PanicReport::text() const {
    std::string text = "panicked at " + file + ":" + std::to_string(line) + ":" + std::to_string(column);
    if (message) text += ":\n" + *message;
    return text;
}

void set_panic_hook(PanicHook hook) { installed_hook.store(hook, std::memory_order_release); }

void panic(std::string message, std::source_location where) { raise(std::move(message), where); }

void panic_without_message(std::source_location where) { raise(std::nullopt, where); }

void run_panic_hook(std::string message, std::source_location where) {
    (void)report_to_hook(std::move(message), where);
}

}  // namespace brivelta::platform
