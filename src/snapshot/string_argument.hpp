#pragma once

#include <string>
#include <string_view>

#include "platform/desktop.hpp"

namespace brivelta::snapshot {

// Reads the string under key from the call's arguments; the error names the key and the
// command and says what was wrong.
Result<std::string> string_argument(const platform::Invocation& invocation, std::string_view key);

}  // namespace brivelta::snapshot
