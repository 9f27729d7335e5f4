// The running program's file as the kernel names it.

#include <system_error>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {

Result<std::filesystem::path> executable_path() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail("cannot find the program's file: " + error.message());
    return self;
}

}  // namespace brivelta::platform::os
