// The GTK backend as the entry point sees it: the application builder and the two services
// the program adds (their implementations live beside this file).

#include "platform/desktop_platform.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/hotkey_service.hpp"
#include "platform/gtk/notification_worker.hpp"

namespace brivelta::platform {
namespace gtk {
namespace {

// Collects the program's handlers and services one by one, then hands them all to GtkApp::create
// at build.
class GtkAppBuilder final : public AppBuilder {
public:
    void set_command_handler(CommandHandler handler) override { parts_.command_handler = std::move(handler); }
    void add_service(std::unique_ptr<Service> service) override { parts_.services.push_back(std::move(service)); }
    void set_setup(SetupHandler handler) override { parts_.setup = std::move(handler); }
    void add_window_event_handler(WindowEventHandler handler) override {
        parts_.window_event_handlers.push_back(std::move(handler));
    }
    // The parts are moved into GtkApp::create and parts_ is reset whether creation succeeds or
    // fails, so a second build starts with no command handler, no setup, no services and no window
    // event handlers. A failure passes on the creation's error unchanged.
    Result<std::unique_ptr<App>> build(context::AppContext context) override {
        auto app = GtkApp::create(std::move(context), std::move(parts_));
        parts_ = {};
        if (!app) return std::unexpected(app.error());
        return std::unique_ptr<App>(std::move(*app));
    }

private:
    AppParts parts_;
};

class GtkPlatform final : public Platform {
public:
    std::unique_ptr<AppBuilder> create_builder() override { return std::make_unique<GtkAppBuilder>(); }
    // The notification service gets create_libnotify_backend as the factory for its backend.
    std::unique_ptr<Service> create_notification_service() override {
        return gtk::create_notification_service(&create_libnotify_backend);
    }
    std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey> hot_keys,
                                                            HotKeyHandler handler) override {
        return gtk::create_global_shortcut_service(std::move(hot_keys), std::move(handler));
    }
};

}  // namespace
}  // namespace gtk

// A function-local static, so there is one GtkPlatform per program, built on the first call; C++
// makes that first initialisation thread-safe.
Platform& desktop_platform() {
    static gtk::GtkPlatform platform;
    return platform;
}

}  // namespace brivelta::platform
