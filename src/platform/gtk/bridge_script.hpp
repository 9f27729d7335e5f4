#pragma once
// The top-frame document-start script that connects a page to the command bridge: it keeps the
// per-run key in a closure, serialises every call to JSON text and exposes only
// __SHELL_IPC__.invoke(cmd, args, options) → Promise to the scripts that follow it.

#include <string>
#include <string_view>

namespace brivelta::platform::gtk {

// The name of the web view's script message handler that the bridge listens on.
inline constexpr std::string_view bridge_handler_name = "brivelta";

// The script with the key in place (the key is 64 hex digits, so it needs no escaping).
std::string bridge_script(std::string_view key);

}  // namespace brivelta::platform::gtk
