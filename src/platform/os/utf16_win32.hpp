#pragma once
// The program speaks UTF-8; the Win32 calls speak UTF-16. These two conversions are the only
// place where one becomes the other.

#include <optional>
#include <string>
#include <string_view>

namespace brivelta::platform::win32 {

// Nothing when the text is not valid UTF-16 (a lone surrogate).
std::optional<std::string> utf16_to_utf8(std::wstring_view text);

// Invalid UTF-8 sequences become U+FFFD: the result names something for the system, and a
// caller that must not guess checks its input first.
std::wstring utf8_to_utf16(std::string_view text);

}  // namespace brivelta::platform::win32
