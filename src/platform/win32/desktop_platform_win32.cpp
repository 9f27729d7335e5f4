// The Windows desktop backend as far as it exists: window, web view, tray and hot keys are not
// built yet, so building the application fails with a text that says so, and start-up ends
// there with its FATAL entry and exit code 1 instead of a program without a window.

#include <memory>
#include <string_view>
#include <utility>

#include "context/app_context.hpp"
#include "platform/desktop_platform.hpp"

namespace brivelta::platform {
namespace {

constexpr std::string_view kNoBackend = "this Windows build has no desktop backend yet";

class NoBackendBuilder final : public AppBuilder {
public:
    void set_command_handler(CommandHandler) override {}
    void add_service(std::unique_ptr<Service>) override {}
    void set_setup(SetupHandler) override {}
    void add_window_event_handler(WindowEventHandler) override {}
    Result<std::unique_ptr<App>> build(context::AppContext) override { return fail(std::string(kNoBackend)); }
};

// A service that a build without a backend can register and that never acts.
class InertService final : public Service {
public:
    explicit InertService(std::string_view name) : name_(name) {}
    std::string_view name() const override { return name_; }
    Status setup(AppHandle&) override { return {}; }
    bool handle(ServiceCall&) override { return false; }

private:
    std::string_view name_;
};

class Win32Platform final : public Platform {
public:
    std::unique_ptr<AppBuilder> create_builder() override { return std::make_unique<NoBackendBuilder>(); }
    std::unique_ptr<Service> create_notification_service() override {
        return std::make_unique<InertService>("notification");
    }
    std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey>, HotKeyHandler) override {
        return std::make_unique<InertService>("global-shortcut");
    }
};

}  // namespace

Platform& desktop_platform() {
    static Win32Platform platform;
    return platform;
}

}  // namespace brivelta::platform
