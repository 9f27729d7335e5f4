#include <string>

#include "log/log.hpp"
#include "platform/command_arguments.hpp"
#include "platform/os/os.hpp"
#include "platform/panic.hpp"
#include "snapshot/snapshot_commands.hpp"
#include "snapshot/snapshot_path.hpp"
#include "snapshot/snapshot_size.hpp"

namespace brivelta::snapshot {

void save_snapshot(platform::Invocation& invocation) {
    auto text = platform::CommandArguments(invocation).text("json");
    if (!text) {
        invocation.responder.reject(text.error().text);
        return;
    }
    if (invocation.app == nullptr) platform::panic("a command reached the dispatcher without its application");

    // Refused before anything is touched, so the previous snapshot stays as it was.
    if (text->size() > kSnapshotMaxBytes) {
        const std::string error = "the snapshot is " + std::to_string(text->size()) +
                                  " bytes, more than the limit of " + std::to_string(kSnapshotMaxBytes) + " bytes";
        log::append_log_line("снимок не записан: " + error);
        invocation.responder.reject(error);
        return;
    }

    const auto file = snapshot_path(*invocation.app);
    // A folder that cannot be made shows up as the write's own failure just below.
    (void)platform::os::create_directories(file.parent_path());

    // Written beside the old file and renamed over it, so a failed or interrupted save keeps
    // the previous snapshot whole.
    if (auto written = platform::os::replace_file(file, *text); !written) {
        log::append_log_line("снимок не записан: " + written.error().text);
        invocation.responder.reject(written.error().text);
        return;
    }
    invocation.responder.resolve(nullptr);
}

}  // namespace brivelta::snapshot
