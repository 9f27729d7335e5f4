#include <optional>

#include "shell/main_window.hpp"
#include "shell/shortcuts.hpp"

namespace brivelta::shell {
namespace {

// Parsed with the same parser as at registration, so the identifiers agree.
std::optional<std::string_view> route_of(const platform::HotKey& hot_key) {
    for (const auto& row : kShortcutRoutes) {
        auto parsed = platform::parse_accelerator(row.accelerator);
        if (parsed && *parsed == hot_key) return row.route;
    }
    return std::nullopt;
}

}  // namespace

void on_global_shortcut(platform::AppHandle& app, const platform::HotKey& hot_key, const platform::HotKeyEvent& event) {
    // Releases arrive from the service's own thread: touch nothing there.
    if (event.state != platform::HotKeyState::pressed) return;
    const auto route = route_of(hot_key);
    if (!route) return;
    const auto main = main_window(app);
    if (!main) return;

    // Show first: focus does nothing for a hidden window. Failures change nothing for the
    // user beyond the window not coming up, so each step is tried regardless.
    (void)main->window->show();
    (void)main->window->set_focus();
    (void)main->webview->eval(navigation_script(*route));
}

}  // namespace brivelta::shell
