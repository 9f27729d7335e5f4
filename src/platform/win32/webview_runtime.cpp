#include "platform/win32/webview_runtime.hpp"

#include <windows.h>

#include <array>
#include <vector>

#include "platform/os/utf16_win32.hpp"

namespace brivelta::platform::win32 {
namespace {

// The EdgeUpdate client of the WebView2 runtime (its documented product code).
constexpr const wchar_t* kMachineKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kUserKey = L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// The key's `pv` text; nothing when the key or value is missing or is not a text.
std::optional<std::wstring> read_pv(HKEY root, const wchar_t* path, REGSAM view) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::wstring> value;
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegQueryValueExW(key, L"pv", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && bytes <= 4096) {
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD read = bytes;
        if (::RegQueryValueExW(key, L"pv", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &read) ==
            ERROR_SUCCESS) {
            // The stored text need not end with a terminator, or may hold one early.
            std::wstring text(buffer.data(), read / sizeof(wchar_t));
            if (const auto end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
            value = std::move(text);
        }
    }
    ::RegCloseKey(key);
    return value;
}

}  // namespace

bool names_installed_runtime(std::optional<std::wstring_view> pv) { return pv && !pv->empty() && *pv != L"0.0.0.0"; }

std::optional<std::string> installed_webview_runtime_version() {
    struct Place {
        HKEY root;
        const wchar_t* path;
        REGSAM view;
    };
    const std::array places{
        Place{HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY},
        Place{HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY},
        Place{HKEY_CURRENT_USER, kUserKey, 0},
    };
    for (const auto& place : places) {
        const auto pv = read_pv(place.root, place.path, place.view);
        if (names_installed_runtime(pv)) return utf16_to_utf8(*pv).value_or("?");
    }
    return std::nullopt;
}

}  // namespace brivelta::platform::win32
