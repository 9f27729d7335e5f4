/*
 * Picks the snapshot file's location: the application data folder when the handle names one,
 * otherwise the temporary folder.
 */
#include "snapshot/snapshot_path.hpp"

#include "platform/os/os.hpp"

namespace brivelta::snapshot {

std::filesystem::path snapshot_path(const platform::AppHandle& app) {
    auto folder = app.app_data_dir();
    return (folder ? *folder : platform::os::temp_dir()) / kSnapshotFileName;
}

}  // namespace brivelta::snapshot
