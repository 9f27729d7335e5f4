#pragma once
// The reply to one page call as the bridge script reads it: {"ok":…,"value"|"error":…}.

#include <string>

#include "platform/desktop.hpp"

namespace brivelta::platform::bridge {

// The page's promise resolves with value when resolved, else is rejected with it.
std::string reply_envelope(bool resolved, const Json& value);

}  // namespace brivelta::platform::bridge
