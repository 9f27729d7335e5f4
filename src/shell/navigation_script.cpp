/*
 * Builds a script that calls the page's tessaroNavigate hook, when present, with the route placed
 * unescaped between single quotes.
 */
#include "shell/shortcuts.hpp"

namespace brivelta::shell {

std::string navigation_script(std::string_view route) {
    std::string script = "window.tessaroNavigate && window.tessaroNavigate('";
    script += route;
    script += "')";
    return script;
}

}  // namespace brivelta::shell
