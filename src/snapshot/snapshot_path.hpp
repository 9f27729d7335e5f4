#pragma once

#include <filesystem>

#include "platform/desktop.hpp"

namespace brivelta::snapshot {

inline constexpr const char* kSnapshotFileName = "offline-snapshot.json";

// The snapshot file: in the application's data folder, or directly in the user's temporary
// folder when the system names no data folder. Worked out anew on every call.
std::filesystem::path snapshot_path(const platform::AppHandle& app);

}  // namespace brivelta::snapshot
