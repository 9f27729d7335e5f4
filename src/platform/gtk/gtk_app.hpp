#pragma once
// The running application on GTK 3: the event loop, the windows made from the window
// definitions at the first event, the tray, the services and the exit with a code.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "platform/bridge/command_bridge.hpp"
#include "platform/desktop.hpp"
#include "platform/gtk/gtk_app_window.hpp"
#include "platform/services/service_registry.hpp"

namespace brivelta::platform::gtk {

class BridgeChannel;
class TrayIcon;

struct AppParts {
    CommandHandler command_handler;
    std::vector<std::unique_ptr<Service>> services;  // the program's, in the order added
    SetupHandler setup;
    std::vector<WindowEventHandler> window_event_handlers;
};

class GtkApp final : public App, public AppHandle {
public:
    // Opens the display, adds the built-in services and sets up every service in order.
    static Result<std::unique_ptr<GtkApp>> create(context::AppContext context, AppParts parts);
    ~GtkApp() override;

    int run() override;

    const context::AppContext& context() const override { return *context_; }
    std::shared_ptr<Webview> webview(std::string_view label) override;
    std::optional<Image> default_window_icon() const override;
    Result<std::filesystem::path> app_data_dir() const override;
    Result<std::shared_ptr<MenuItem>> create_menu_item(std::string id, std::string text, bool enabled) override;
    Result<std::shared_ptr<Menu>> create_menu() override;
    Status build_tray(TraySpec spec) override;
    Status request_exit(int code) override;
    [[noreturn]] void cleanup_and_exit(int code) override;

    // For the built-in services and the bridge.
    const std::vector<std::shared_ptr<GtkAppWindow>>& windows() const { return windows_; }
    std::shared_ptr<GtkAppWindow> window(std::string_view label) const;
    std::vector<std::shared_ptr<GtkWebview>> webviews() const;
    const services::ServiceRegistry& services() const { return services_; }

private:
    GtkApp(std::unique_ptr<context::AppContext> context, AppParts parts);
    void first_event();
    Result<std::shared_ptr<GtkAppWindow>> create_window(const context::WindowSpec& spec);
    void on_close_request(GtkAppWindow& window);
    void cleanup();

    std::unique_ptr<context::AppContext> context_;
    AppParts parts_;
    services::ServiceRegistry services_;
    std::unique_ptr<bridge::CommandBridge> bridge_;
    std::unique_ptr<BridgeChannel> bridge_channel_;
    WebKitWebContext* web_context_ = nullptr;
    std::vector<std::shared_ptr<GtkAppWindow>> windows_;
    std::unique_ptr<TrayIcon> tray_;
    bool running_ = false;
};

}  // namespace brivelta::platform::gtk
