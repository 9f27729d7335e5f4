#pragma once
// The top-frame document-start script that connects a page to the command bridge
// (page_scripts/bridge.js), completed with this run's key and the engine's post call.

#include <string>
#include <string_view>

namespace brivelta::platform::bridge {

// engine_post is an expression that gives the engine's post call (a function from the message
// text to a promise of the reply text) or null; the key is 64 hex digits, so it needs no
// escaping.
std::string bridge_script(std::string_view key, std::string_view engine_post);

// Every `from` in text replaced by `to`, left to right; a replacement is never searched again.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace brivelta::platform::bridge
