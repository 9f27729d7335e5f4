#pragma once

#include <cstddef>

namespace brivelta::snapshot {

// The largest snapshot the commands store or read back: a real day's schedule is a few hundred
// kilobytes, and a bound keeps a runaway page from filling the disk or a planted file from
// holding the UI thread while it is read.
inline constexpr std::size_t kSnapshotMaxBytes = 8 * 1024 * 1024;

}  // namespace brivelta::snapshot
