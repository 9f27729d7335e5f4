#include "platform/bridge/bridge_script.hpp"

#include "page_scripts/page_scripts.hpp"

namespace brivelta::platform::bridge {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string bridge_script(std::string_view key, std::string_view engine_post) {
    std::string script(page_scripts::bridge);
    // The key first: the engine's post call is not ours and is never searched for a marker.
    replace_all(script, "@KEY@", key);
    replace_all(script, "@ENGINE_POST@", engine_post);
    return script;
}

}  // namespace brivelta::platform::bridge
