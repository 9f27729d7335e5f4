// UTF-8 and UTF-16 conversions through the system's own converters.

#include "platform/os/utf16_win32.hpp"

#include <windows.h>

#include <limits>

namespace brivelta::platform::win32 {

// Uses two passes: a size query, then the conversion into a buffer of that size.
// WC_ERR_INVALID_CHARS makes a lone surrogate fail rather than be replaced. Empty text returns
// early, since a zero length would make the call fail.
std::optional<std::string> utf16_to_utf8(std::wstring_view text) {
    if (text.empty()) return std::string();
    // The length is passed as int, so longer text cannot be converted.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::nullopt;
    std::string result(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, result.data(), needed, nullptr,
                              nullptr) != needed) {
        return std::nullopt;
    }
    return result;
}

// Without an error flag, invalid bytes become U+FFFD. Text too long for an int, or a failed size
// query, gives an empty result, the same as empty input.
std::wstring utf8_to_utf16(std::string_view text) {
    if (text.empty()) return std::wstring();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), needed);
    return result;
}

}  // namespace brivelta::platform::win32
