/*
 * Looks up the web view with the main label, goes to its window, and accepts the pair only when
 * every web-view label of that window equals the window's own label.
 */
#include "shell/main_window.hpp"

#include <algorithm>

#include "context/window_spec.hpp"

namespace brivelta::shell {

std::optional<MainWindow> main_window(platform::AppHandle& app) {
    auto webview = app.webview(context::kMainWindowLabel);
    if (!webview) return std::nullopt;
    auto window = webview->window();
    if (!window) return std::nullopt;
    const auto own_label = window->label();
    const auto labels = window->webview_labels();
    // An empty label list passes all_of.
    if (!std::ranges::all_of(labels, [&](const std::string& label) { return label == own_label; })) {
        return std::nullopt;
    }
    return MainWindow{std::move(window), std::move(webview)};
}

}  // namespace brivelta::shell
