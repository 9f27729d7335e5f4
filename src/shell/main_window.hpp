#pragma once

#include <memory>
#include <optional>

#include "platform/desktop.hpp"

namespace brivelta::shell {

struct MainWindow {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::Webview> webview;
};

// The window labelled "main" with its web view, or nothing while it does not exist (or when
// the window holds a web view of another label, which this program never creates).
std::optional<MainWindow> main_window(platform::AppHandle& app);

}  // namespace brivelta::shell
