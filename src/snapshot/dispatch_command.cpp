/*
 * Routes an invocation by name to a snapshot handler. true means the command was taken, and false
 * leaves it to the caller.
 */
#include <string_view>

#include "snapshot/snapshot_commands.hpp"

namespace brivelta::snapshot {

bool dispatch_command(platform::Invocation& invocation) {
    const std::string_view name = invocation.name;
    if (name == "save_snapshot") {
        save_snapshot(invocation);
        return true;
    }
    if (name == "load_snapshot") {
        load_snapshot(invocation);
        return true;
    }
    // Any other name, including an empty one, is not taken.
    return false;
}

}  // namespace brivelta::snapshot
