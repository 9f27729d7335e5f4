/*
 * Builds the built-in services for a GtkApp in a fixed order: app, event, window, webview and
 * path. The webview service gets developer tools only when context::is_development_build() is
 * true, and the path service resolves folder names through user_folder.
 */
#include "platform/gtk/gtk_services.hpp"

#include "context/development_build.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/services/builtin_services.hpp"

namespace brivelta::platform::gtk {

std::vector<std::unique_ptr<Service>> create_builtin_services(GtkApp& app) {
    std::vector<std::unique_ptr<Service>> services;
    services.push_back(services::create_app_service(app));
    services.push_back(services::create_event_service(app));
    services.push_back(create_window_service(app));
    services.push_back(create_webview_service(app, context::is_development_build()));
    services.push_back(services::create_path_service(app, user_folder));
    return services;
}

}  // namespace brivelta::platform::gtk
