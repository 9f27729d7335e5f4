#pragma once
// The conversion behind unix_seconds_now, apart so that clocks before 1970 can be tested.

#include <time.h>

#include <cstdint>

namespace brivelta::platform::posix {

// Whole seconds since 1970 of a real-time clock reading; 0 for any reading before 1970.
constexpr std::uint64_t unix_seconds_from(const timespec& now) {
    return now.tv_sec < 0 ? 0 : static_cast<std::uint64_t>(now.tv_sec);
}

}  // namespace brivelta::platform::posix
