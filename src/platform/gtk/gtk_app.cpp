#include "platform/gtk/gtk_app.hpp"

#include <cstdlib>

#include "context/asset_table.hpp"

#include "platform/gtk/builtin_services.hpp"
#include "platform/gtk/command_bridge.hpp"
#include "platform/gtk/event_loop.hpp"
#include "platform/gtk/hotkey_service.hpp"
#include "platform/gtk/termination_signals.hpp"
#include "platform/gtk/tray_icon.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/gtk/web_view.hpp"
#include "platform/os.hpp"
#include "platform/panic.hpp"

namespace brivelta::platform::gtk {

GtkApp::GtkApp(std::unique_ptr<context::AppContext> context, AppParts parts)
    : context_(std::move(context)), parts_(std::move(parts)) {}

GtkApp::~GtkApp() {
    tray_.reset();
    windows_.clear();
    bridge_.reset();
    if (web_context_) g_object_unref(web_context_);
}

Result<std::unique_ptr<GtkApp>> GtkApp::create(context::AppContext context, AppParts parts) {
    end_loop_on_termination_signals();
    // The hot keys decide which display backend the toolkit may use, so they come first.
    for (auto& service : parts.services) {
        auto* hot_keys = dynamic_cast<GlobalShortcutService*>(service.get());
        if (!hot_keys) continue;
        if (auto status = hot_keys->choose_before_display(); !status) {
            return fail("failed to initialize plugin `" + std::string(service->name()) + "`: " + status.error().text);
        }
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return fail(std::string("cannot open the display") +
                    (display && *display ? std::string(" ") + display : std::string(" (DISPLAY is not set)")));
    }
    std::unique_ptr<GtkApp> app(
        new GtkApp(std::make_unique<context::AppContext>(std::move(context)), std::move(parts)));
    auto bridge = CommandBridge::create(*app);
    if (!bridge) return std::unexpected(bridge.error());
    app->bridge_ = std::move(*bridge);
    app->builtin_services_ = create_builtin_services(*app);
    for (auto& service : app->builtin_services_) app->services_by_family_[std::string(service->name())] = service.get();
    // A service the program adds under a built-in family word takes that family over.
    for (auto& service : app->parts_.services) app->services_by_family_[std::string(service->name())] = service.get();
    if (auto status = app->setup_services(); !status) return std::unexpected(status.error());
    return app;
}

Status GtkApp::setup_services() {
    for (auto& service : parts_.services) {
        if (auto status = service->setup(*this); !status) {
            return fail("failed to initialize plugin `" + std::string(service->name()) + "`: " +
                        status.error().text);
        }
    }
    return {};
}

int GtkApp::run() {
    if (event_loop::panicked()) return event_loop::exit_code();
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
            guarded([&] { static_cast<GtkApp*>(self)->first_event(); });
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    running_ = true;
    gtk_main();
    running_ = false;
    cleanup();
    return event_loop::exit_code();
}

void GtkApp::first_event() {
    for (const auto& spec : context_->config.app.windows) {
        if (!spec.create) continue;
        auto window = create_window(spec);
        if (!window) panic("Failed to setup app: " + window.error().text);
    }
    if (context_->assets) context_->assets->setup_assets(*this);
    if (parts_.setup) {
        if (auto status = parts_.setup(*this); !status) {
            panic("Failed to setup app: error encountered during setup hook: " + status.error().text);
        }
    }
}

Result<std::shared_ptr<GtkMainWindow>> GtkApp::create_window(const context::WindowSpec& spec) {
    if (!web_context_) {
        auto web_context = create_web_context(*this);
        if (!web_context) return std::unexpected(web_context.error());
        web_context_ = *web_context;
    }
    auto window = build_main_window(*this, spec, web_context_, *bridge_);
    if (!window) return window;
    (*window)->on_close_request([this](GtkMainWindow& closing) { on_close_request(closing); });
    windows_.push_back(*window);
    if (spec.visible) {
        gtk_widget_show(GTK_WIDGET((*window)->gtk()));
        if (spec.focus) (void)(*window)->set_focus();
    }
    return window;
}

void GtkApp::on_close_request(GtkMainWindow& window) {
    WindowEvent event(WindowEventKind::close_requested, tray_ && tray_->shown());
    for (const auto& handler : parts_.window_event_handlers) handler(window, event);
    if (event.close_prevented()) return;
    // Nothing held the window open: it goes, and with the last window the program ends.
    std::erase_if(windows_, [&](const auto& held) {
        if (held.get() != &window) return false;
        held->destroy();
        return true;
    });
    if (windows_.empty()) event_loop::request_end(0);
}

std::shared_ptr<GtkMainWindow> GtkApp::window(std::string_view label) const {
    for (const auto& window : windows_) {
        if (window->label() == label) return window;
    }
    return nullptr;
}

std::vector<std::shared_ptr<GtkWebview>> GtkApp::webviews() const {
    std::vector<std::shared_ptr<GtkWebview>> all;
    for (const auto& window : windows_) {
        if (window->webview()) all.push_back(window->webview());
    }
    return all;
}

std::shared_ptr<Webview> GtkApp::webview(std::string_view label) {
    for (const auto& view : webviews()) {
        if (view->label() == label) return view;
    }
    return nullptr;
}

Service* GtkApp::service(std::string_view family) const {
    const auto found = services_by_family_.find(family);
    return found == services_by_family_.end() ? nullptr : found->second;
}

std::optional<Image> GtkApp::default_window_icon() const { return context_->default_window_icon; }

Result<std::filesystem::path> GtkApp::app_data_dir() const {
    auto base = os::roaming_data_dir();
    if (!base) return std::unexpected(base.error());
    return *base / context_->config.identifier;
}

Result<std::shared_ptr<MenuItem>> GtkApp::create_menu_item(std::string id, std::string text, bool enabled) {
    return create_tray_menu_item(std::move(id), std::move(text), enabled);
}

Result<std::shared_ptr<Menu>> GtkApp::create_menu() { return create_tray_menu(); }

Status GtkApp::build_tray(TraySpec spec) {
    auto tray = TrayIcon::create(std::move(spec), *this);
    if (!tray) return std::unexpected(tray.error());
    tray_ = std::move(*tray);
    return {};
}

Status GtkApp::request_exit(int code) {
    if (!running_) return fail("the event loop is not running");
    event_loop::request_end(code);
    return {};
}

void GtkApp::cleanup() {
    const bool had_tray = tray_ != nullptr;
    tray_.reset();  // removes the icon
    for (const auto& window : windows_) (void)window->hide();
    // Let the toolkit carry the unmap and the icon's removal to the display before the end.
    // Bounded: a page's timers would keep the queue from ever running dry.
    for (int i = 0; i < 100 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
    // GDBus writes from a thread of its own, and nothing flushes it when the process ends: the
    // reply to the tray host's click on the quit item and the icon's last status would be lost on a
    // loaded machine. Only with a tray, which made the connection: getting the bus here
    // without one could start a bus of its own.
    if (had_tray) {
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
    }
}

void GtkApp::cleanup_and_exit(int code) {
    cleanup();
    std::exit(code);
}

}  // namespace brivelta::platform::gtk
