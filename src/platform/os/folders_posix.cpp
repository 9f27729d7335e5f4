// The user's folders on POSIX systems, by the environment's conventions: $TMPDIR for
// temporary files, the XDG base directories for data and caches.

#include <cstdlib>
#include <string>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A folder without trailing separators (the root keeps its own), like every other folder the
// program joins names to.
std::filesystem::path folder_path(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return std::filesystem::path(std::move(folder));
}

// $variable when it names an absolute folder, else $HOME joined with fallback; the XDG rules
// ignore a relative value.
Result<std::filesystem::path> base_folder(const char* variable, const char* fallback) {
    if (std::string value = environment(variable); value.starts_with('/')) return folder_path(std::move(value));
    if (std::string home = environment("HOME"); home.starts_with('/')) return folder_path(std::move(home)) / fallback;
    return fail(std::string("neither $") + variable + " nor $HOME names an absolute folder");
}

}  // namespace

std::filesystem::path temp_dir() {
    std::string folder = environment("TMPDIR");
    return folder_path(folder.empty() ? std::string("/tmp") : std::move(folder));
}

Result<std::filesystem::path> roaming_data_dir() { return base_folder("XDG_DATA_HOME", ".local/share"); }

// Linux keeps no separate roaming copy: both names lead to the same data folder.
Result<std::filesystem::path> local_data_dir() { return base_folder("XDG_DATA_HOME", ".local/share"); }

Result<std::filesystem::path> cache_dir() { return base_folder("XDG_CACHE_HOME", ".cache"); }

}  // namespace brivelta::platform::os
