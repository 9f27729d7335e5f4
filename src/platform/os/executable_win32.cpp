// The running program's file as the loader names it.

#include <windows.h>

#include <string>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {

Result<std::filesystem::path> executable_path() {
    // Long paths can exceed MAX_PATH: grow the buffer until the name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return fail("cannot find the program's file: " + error_text(static_cast<int>(::GetLastError())));
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace brivelta::platform::os
