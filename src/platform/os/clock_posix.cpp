// The real-time clock on POSIX systems.

#include "platform/os/clock_posix.hpp"

#include "platform/os/os.hpp"

namespace brivelta::platform::os {

std::uint64_t unix_seconds_now() {
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
    return posix::unix_seconds_from(now);
}

}  // namespace brivelta::platform::os
