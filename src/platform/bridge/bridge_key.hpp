#pragma once
// The command bridge's per-run key: drawn from the system's random source at start-up and
// embedded only in the top-frame bridge script, so a frame that did not get the script (an
// iframe, a script posting to the handler directly) cannot produce a message the bridge accepts.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace brivelta::platform::bridge {

// 32 random bytes as 64 lower-case hex digits.
Result<std::string> draw_bridge_key();

// Compares without an early exit, so the time taken does not tell how much of a guess matched.
bool keys_equal(std::string_view expected, std::string_view given) noexcept;

}  // namespace brivelta::platform::bridge
