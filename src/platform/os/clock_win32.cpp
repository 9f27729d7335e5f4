// The real-time clock on Windows.

#include <windows.h>

#include "platform/os/clock_win32.hpp"
#include "platform/os/os.hpp"

namespace brivelta::platform::os {

std::uint64_t unix_seconds_now() {
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    // The two 32-bit halves join into one 64-bit tick count; kept signed so the conversion can
    // reject times before 1970.
    const auto ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return win32::unix_seconds_from_file_time(ticks);
}

}  // namespace brivelta::platform::os
