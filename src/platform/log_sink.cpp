/*
 * One process-wide writer lives in an atomic function pointer; each line reads it afresh and is
 * dropped while it is null.
 */
#include "platform/log_sink.hpp"

#include <atomic>

namespace brivelta::platform {
namespace {

std::atomic<LogWriter> installed_writer{nullptr};

}  // namespace

void set_log_writer(LogWriter writer) { installed_writer.store(writer, std::memory_order_release); }

void log_line(std::string_view message) {
    if (const LogWriter writer = installed_writer.load(std::memory_order_acquire)) writer(message);
}

}  // namespace brivelta::platform
