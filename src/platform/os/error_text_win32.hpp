#pragma once
// How a Windows error code becomes the text that the program logs and shows.

#include <optional>
#include <string>
#include <string_view>

namespace brivelta::platform::win32 {

// message is what FormatMessageW gave for the code, or nothing when it gave none; format_error
// is then the error it reported. Trailing blanks, tabs and line ends of the message are dropped.
std::string error_text_from(int code, std::optional<std::wstring_view> message, unsigned long format_error);

}  // namespace brivelta::platform::win32
