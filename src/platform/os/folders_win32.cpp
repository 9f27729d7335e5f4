// The user's folders on Windows: the temporary folder and the known application-data folders.

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/os/os.hpp"

namespace brivelta::platform::os {
namespace {

using GetTempPath2Function = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W (newer Windows) gives processes running as SYSTEM a folder that only SYSTEM can
// reach; older systems have only GetTempPathW. The lookup is made once, the folder every time.
GetTempPath2Function temp_path_function() {
    static const auto function = [] {
        const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        const FARPROC found = kernel != nullptr ? ::GetProcAddress(kernel, "GetTempPath2W") : nullptr;
        return reinterpret_cast<GetTempPath2Function>(reinterpret_cast<void*>(found));
    }();
    return function;
}

// The folder comes with a trailing separator; a path without it has the folder as its last
// element, like every other folder the program handles. A drive root keeps its separator.
std::filesystem::path without_trailing_separator(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return std::filesystem::path(std::move(folder));
}

Result<std::filesystem::path> known_folder(const KNOWNFOLDERID& id) {
    PWSTR raw = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
    // The buffer is the caller's to free also when the call failed.
    std::wstring folder = SUCCEEDED(result) && raw != nullptr ? std::wstring(raw) : std::wstring();
    ::CoTaskMemFree(raw);
    if (FAILED(result)) {
        const int code = HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result) : static_cast<int>(result);
        return fail(error_text(code));
    }
    if (folder.empty()) return fail("the system named no folder");
    return std::filesystem::path(std::move(folder));
}

}  // namespace

std::filesystem::path temp_dir() {
    const auto get_temp_path2 = temp_path_function();
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length =
            get_temp_path2 != nullptr ? get_temp_path2(size, buffer.data()) : ::GetTempPathW(size, buffer.data());
        if (length == 0) return {};
        if (length < size) {
            buffer.resize(length);
            return without_trailing_separator(std::move(buffer));
        }
        buffer.resize(length + 1);  // too small: the answer is the size that is needed
    }
    return {};
}

Result<std::filesystem::path> roaming_data_dir() { return known_folder(FOLDERID_RoamingAppData); }

Result<std::filesystem::path> local_data_dir() { return known_folder(FOLDERID_LocalAppData); }

// Windows keeps per-user caches in the local (not roaming) application-data folder.
Result<std::filesystem::path> cache_dir() { return known_folder(FOLDERID_LocalAppData); }

}  // namespace brivelta::platform::os
