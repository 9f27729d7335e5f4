#pragma once
// The services the backend brings itself: app, event, window, webview and path.

#include <memory>
#include <vector>

#include "context/development_build.hpp"
#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

class GtkApp;

std::unique_ptr<Service> create_app_service(GtkApp& app);
std::unique_ptr<Service> create_event_service(GtkApp& app);
std::unique_ptr<Service> create_window_service(GtkApp& app);
// developer_tools: whether internal_toggle_devtools opens the inspector or answers an error.
std::unique_ptr<Service> create_webview_service(GtkApp& app, bool developer_tools);
std::unique_ptr<Service> create_path_service(GtkApp& app);

inline std::vector<std::unique_ptr<Service>> create_builtin_services(GtkApp& app) {
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(create_app_service(app));
    services.push_back(create_event_service(app));
    services.push_back(create_window_service(app));
    services.push_back(create_webview_service(app, context::is_development_build()));
    services.push_back(create_path_service(app));
    return services;
}

}  // namespace brivelta::platform::gtk
