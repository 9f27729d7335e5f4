// Appending to a file that other threads and processes append to at the same time.

#include <windows.h>

#include <algorithm>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {

void append_to_shared_file(const std::filesystem::path& file, std::string_view bytes) {
    // Append-data access without write-data access: the system puts every write at the end of
    // the file as it is at that moment, whoever else writes to it. Sharing for deleting lets
    // the user remove the log while the program runs; the next entry creates it anew.
    const HANDLE handle =
        ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;

    // One write per entry keeps entries of different writers from interleaving; only an entry
    // beyond what one call can take is split.
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) break;
        bytes.remove_prefix(written);
    }
    ::CloseHandle(handle);
}

}  // namespace brivelta::platform::os
