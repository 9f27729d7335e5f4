#pragma once
// The built-in services on GTK: the toolkit-free app, event and path services with this
// desktop's folders, and the window and webview services, which query GTK and WebKit.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

class GtkApp;

std::unique_ptr<Service> create_window_service(GtkApp& app);
// developer_tools: whether internal_toggle_devtools opens the inspector or answers an error.
std::unique_ptr<Service> create_webview_service(GtkApp& app, bool developer_tools);

// The folders the desktop names through GLib's XDG rules, for the path service.
std::optional<Result<std::string>> user_folder(std::string_view name);

// In the order the families were always registered: app, event, window, webview, path.
std::vector<std::unique_ptr<Service>> create_builtin_services(GtkApp& app);

}  // namespace brivelta::platform::gtk
