#pragma once
// The five system-wide hot keys and the page sections they lead to.

#include <array>
#include <string>
#include <string_view>

#include "platform/desktop.hpp"

namespace brivelta::shell {

struct ShortcutRoute {
    std::string_view accelerator;
    std::string_view route;
};

// Registered in this order at start-up and matched in this order on a press.
inline constexpr std::array<ShortcutRoute, 5> kShortcutRoutes{{
    {"CmdOrCtrl+N", "/calendar/new"},
    {"CmdOrCtrl+F", "/clients"},
    {"CmdOrCtrl+1", "/calendar"},
    {"CmdOrCtrl+2", "/cash"},
    {"CmdOrCtrl+T", "/calendar/today"},
}};

// The script that asks the page to go to the route, when the page offers the hook. Routes
// come from the table above only, which holds no quote or backslash.
std::string navigation_script(std::string_view route);

// The hot-key service's handler: a press of a table entry brings the main window up and
// asks its page to navigate; releases and unknown hot keys are ignored.
void on_global_shortcut(platform::AppHandle& app, const platform::HotKey& hot_key, const platform::HotKeyEvent& event);

}  // namespace brivelta::shell
