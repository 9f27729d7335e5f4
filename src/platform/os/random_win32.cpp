// Random bytes from the system's preferred generator.

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {

// Loops because BCryptGenRandom takes a ULONG count. A null algorithm handle with
// BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the system generator without opening a provider.
Status fill_random(std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), std::numeric_limits<ULONG>::max()));
        const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        // A negative NTSTATUS is an error and is shown as a signed decimal.
        if (status < 0) return fail("BCryptGenRandom failed with status " + std::to_string(status));
        bytes = bytes.subspan(chunk);
    }
    return {};
}

}  // namespace brivelta::platform::os
