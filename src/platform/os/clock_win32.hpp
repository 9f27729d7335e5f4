#pragma once
// The Windows clock counts 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.

#include <cstdint>

namespace brivelta::platform::win32 {

inline constexpr std::int64_t kFileTimeAtUnixEpoch = 116444736000000000;
inline constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;

// Whole seconds since 1970 (the remainder dropped); 0 for a time before 1970.
constexpr std::uint64_t unix_seconds_from_file_time(std::int64_t file_time) {
    if (file_time < kFileTimeAtUnixEpoch) return 0;
    return static_cast<std::uint64_t>((file_time - kFileTimeAtUnixEpoch) / kFileTimeTicksPerSecond);
}

}  // namespace brivelta::platform::win32
