#pragma once
// The running application on GTK 3: the event loop, the windows made from the window
// definitions at the first event, the tray, the services and the exit with a code.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "platform/desktop.hpp"
#include "platform/gtk/main_window.hpp"

namespace brivelta::platform::gtk {

class CommandBridge;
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
    Result<std::shared_ptr<MenuItem>> create_menu_item(std::string id, std::string text,
                                                       bool enabled) override;
    Result<std::shared_ptr<Menu>> create_menu() override;
    Status build_tray(TraySpec spec) override;
    Status request_exit(int code) override;
    [[noreturn]] void cleanup_and_exit(int code) override;

    // For the built-in services and the bridge.
    const std::vector<std::shared_ptr<GtkMainWindow>>& windows() const { return windows_; }
    std::shared_ptr<GtkMainWindow> window(std::string_view label) const;
    std::vector<std::shared_ptr<GtkWebview>> webviews() const;
    Service* service(std::string_view family) const;
    const CommandHandler& command_handler() const { return parts_.command_handler; }
    const std::vector<std::unique_ptr<Service>>& program_services() const { return parts_.services; }

private:
    GtkApp(std::unique_ptr<context::AppContext> context, AppParts parts);
    Status setup_services();
    void first_event();
    Result<std::shared_ptr<GtkMainWindow>> create_window(const context::WindowSpec& spec);
    void on_close_request(GtkMainWindow& window);
    void cleanup();

    std::unique_ptr<context::AppContext> context_;
    AppParts parts_;
    std::vector<std::unique_ptr<Service>> builtin_services_;
    std::map<std::string, Service*, std::less<>> services_by_family_;
    std::unique_ptr<CommandBridge> bridge_;
    WebKitWebContext* web_context_ = nullptr;
    std::vector<std::shared_ptr<GtkMainWindow>> windows_;
    std::unique_ptr<TrayIcon> tray_;
    bool running_ = false;
};

}  // namespace brivelta::platform::gtk
