// Random bytes from the kernel's source (getrandom blocks only until the pool is first seeded).

#include <sys/random.h>

#include <cerrno>
#include <string>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {

Status fill_random(std::span<std::uint8_t> bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(error_text(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace brivelta::platform::os
