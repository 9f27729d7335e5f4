#include "platform/os/os.hpp"
#include "platform/panic.hpp"
#include "snapshot/snapshot_commands.hpp"
#include "snapshot/snapshot_path.hpp"
#include "snapshot/snapshot_size.hpp"
#include "text/utf8.hpp"

namespace brivelta::snapshot {

void load_snapshot(platform::Invocation& invocation) {
    if (invocation.app == nullptr) platform::panic("a command reached the dispatcher without its application");

    // The page cannot act on why a snapshot is unreadable: every failure is "none saved". A
    // file beyond the bound is no snapshot of this program and is not read at all.
    auto text = platform::os::read_file(snapshot_path(*invocation.app), kSnapshotMaxBytes);
    if (!text || !text::is_valid_utf8(*text)) {
        invocation.responder.resolve(nullptr);
        return;
    }
    invocation.responder.resolve(std::move(*text));
}

}  // namespace brivelta::snapshot
