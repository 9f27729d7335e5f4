#include "log/log.hpp"

#include <string>

#include "platform/os/os.hpp"

namespace brivelta::log {

void append_log_line(std::string_view message) {
    // The whole entry is built first and handed over as one write, so that entries written at
    // the same moment by other threads or processes cannot cut into it. The folder is asked
    // for anew each time.
    std::string entry = "[unix " + std::to_string(platform::os::unix_seconds_now()) + "]  ";
    entry.append(message);
    entry.push_back('\n');
    platform::os::append_to_shared_file(platform::os::temp_dir() / "brivelta-desktop.log", entry);
}

void panic_hook(const platform::PanicReport& report) { append_log_line("PANIC: " + report.text()); }

}  // namespace brivelta::log
