/*
 * Wires the Windows backend together. Win32Platform holds one web-view engine and gives it to each
 * builder it creates. The builder collects the command handler, services, setup hook and
 * window-event handlers into AppParts, and build moves them into Win32App::create.
 * desktop_platform makes the platform on its first call, backed by the runtime engine, and returns
 * that same object on later calls.
 */
#include "platform/win32/win32_platform.hpp"

#include <string_view>

#include "platform/desktop_platform.hpp"
#include "platform/win32/hotkey_service.hpp"
#include "platform/win32/win32_app.hpp"

namespace brivelta::platform {
namespace win32 {
namespace {

class Win32AppBuilder final : public AppBuilder {
public:
    explicit Win32AppBuilder(std::shared_ptr<WebviewEngine> engine) : engine_(std::move(engine)) {}
    void set_command_handler(CommandHandler handler) override { parts_.command_handler = std::move(handler); }
    void add_service(std::unique_ptr<Service> service) override { parts_.services.push_back(std::move(service)); }
    void set_setup(SetupHandler handler) override { parts_.setup = std::move(handler); }
    void add_window_event_handler(WindowEventHandler handler) override {
        parts_.window_event_handlers.push_back(std::move(handler));
    }
    Result<std::unique_ptr<App>> build(context::AppContext context) override {
        // The parts are moved out and then reset, so a second build starts from empty parts. The
        // engine is shared rather than moved, so later builds get it too.
        auto app = Win32App::create(std::move(context), std::move(parts_), engine_);
        parts_ = {};
        if (!app) return std::unexpected(app.error());
        return std::unique_ptr<App>(std::move(*app));
    }

private:
    std::shared_ptr<WebviewEngine> engine_;
    AppParts parts_;
};

// Notifications reach the service through page commands, and this build has no page to send
// them: the service is registered under its name and answers no command.
class PagelessNotificationService final : public Service {
public:
    std::string_view name() const override { return "notification"; }
    Status setup(AppHandle&) override { return {}; }
    // false: no command is taken by this service.
    bool handle(ServiceCall&) override { return false; }
};

class Win32Platform final : public Platform {
public:
    explicit Win32Platform(std::shared_ptr<WebviewEngine> engine) : engine_(std::move(engine)) {}
    std::unique_ptr<AppBuilder> create_builder() override { return std::make_unique<Win32AppBuilder>(engine_); }
    std::unique_ptr<Service> create_notification_service() override {
        return std::make_unique<PagelessNotificationService>();
    }
    std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey> hot_keys,
                                                            HotKeyHandler handler) override {
        // The hot keys pass to the service in the order given, along with the handler.
        return win32::create_global_shortcut_service(std::move(hot_keys), std::move(handler));
    }

private:
    std::shared_ptr<WebviewEngine> engine_;
};

}  // namespace

std::unique_ptr<Platform> create_platform(std::shared_ptr<WebviewEngine> engine) {
    return std::make_unique<Win32Platform>(std::move(engine));
}

}  // namespace win32

Platform& desktop_platform() {
    // As a function-local static it is created on the first call, with its initialization made
    // thread-safe by the language; it lives until the process exits.
    static const auto platform = win32::create_platform(win32::create_webview_runtime_engine());
    return *platform;
}

}  // namespace brivelta::platform
