#pragma once
// The scripts every page of the window receives to create __SHELL__: the page interface, the
// hot-key interface and the notification interface, in this order. They are kept as .js
// sources in src/page_scripts/, embedded as constant texts at build time.

#include <array>
#include <string_view>

namespace brivelta::context {

using PageApiScripts = std::array<std::string_view, 3>;

// The three embedded texts (borrowed constants of the program).
const PageApiScripts& page_api_script_texts();

}  // namespace brivelta::context
