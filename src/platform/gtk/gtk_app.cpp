/*
 * Runs the GTK application. create() opens the display and builds the services, the command bridge
 * and the bridge channel; run() drives gtk_main, whose first idle callback builds the configured
 * windows and runs the assets and the setup hook. Windows are kept in windows_ and found by label,
 * and closing the last one that no handler keeps open asks the event loop to end. The web context
 * is made with the first window and shared by later ones. After the loop ends, cleanup() removes
 * the tray, hides the windows and flushes the display before the session bus is settled.
 */
#include "platform/gtk/gtk_app.hpp"

#include <cstdlib>

#include "context/asset_table.hpp"

#include "platform/gtk/bridge_channel.hpp"
#include "platform/gtk/event_loop.hpp"
#include "platform/gtk/gtk_services.hpp"
#include "platform/gtk/local_scheme.hpp"
#include "platform/gtk/session_bus_settle.hpp"
#include "platform/gtk/hotkey_service.hpp"
#include "platform/gtk/termination_signals.hpp"
#include "platform/gtk/tray_icon.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/window_builder.hpp"
#include "platform/os/os.hpp"
#include "platform/panic.hpp"

namespace brivelta::platform::gtk {

GtkApp::GtkApp(std::unique_ptr<context::AppContext> context, AppParts parts)
    : context_(std::move(context)), parts_(std::move(parts)) {}

// Teardown order: the tray, then the windows, then the bridge channel before the bridge it was
// built on, and the web context last.
GtkApp::~GtkApp() {
    tray_.reset();
    windows_.clear();
    bridge_channel_.reset();
    bridge_.reset();
    if (web_context_) g_object_unref(web_context_);
}

Result<std::unique_ptr<GtkApp>> GtkApp::create(context::AppContext context, AppParts parts) {
    end_loop_on_termination_signals();
    // The hot keys decide which display backend the toolkit may use, so they come first.
    for (auto& service : parts.services) {
        // Only services that are GlobalShortcutService take part here; a failure there fails
        // creation and names the service.
        auto* hot_keys = dynamic_cast<GlobalShortcutService*>(service.get());
        if (!hot_keys) continue;
        if (auto status = hot_keys->choose_before_display(); !status) {
            return fail("failed to initialize plugin `" + std::string(service->name()) + "`: " + status.error().text);
        }
    }
    // The identifier names the windows (WM_CLASS, the Wayland application id), so the task bar
    // groups them with the desktop entry that says StartupWMClass=<identifier>. GDK reads the
    // program name while it opens the display; the class it would derive from it is capitalised,
    // so it is set explicitly, before any window exists.
    if (!context.config.identifier.empty()) g_set_prgname(context.config.identifier.c_str());
    // gtk_init_check fails when no display can be opened; the error then names DISPLAY, or says it
    // is not set.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return fail(std::string("cannot open the display") +
                    (display && *display ? std::string(" ") + display : std::string(" (DISPLAY is not set)")));
    }
    if (!context.config.identifier.empty()) gdk_set_program_class(context.config.identifier.c_str());
    std::unique_ptr<GtkApp> app(
        new GtkApp(std::make_unique<context::AppContext>(std::move(context)), std::move(parts)));
    // Built-in services are listed first, then the program's own, which are moved out of parts_
    // here.
    app->services_ = services::ServiceRegistry(create_builtin_services(*app), std::move(app->parts_.services));
    static const context::Origin local = *context::local_origin_of(kLocalOrigin);
    // The lookup lambdas capture the registry's address, which stays valid because the app lives
    // on the heap behind its unique_ptr.
    auto bridge = bridge::CommandBridge::create(
        *app, app->parts_.command_handler,
        [services = &app->services_](std::string_view family) { return services->find(family); }, local,
        webkit_post_call());
    if (!bridge) return std::unexpected(bridge.error());
    app->bridge_ = std::move(*bridge);
    app->bridge_channel_ = std::make_unique<BridgeChannel>(
        *app->bridge_, [services = &app->services_](std::string_view webview, std::string_view document) {
            services->document_ended(webview, document);
        });
    // Service setup runs last, once the bridge and channel exist, and a failing service fails
    // create.
    if (auto status = app->services_.setup(*app); !status) return std::unexpected(status.error());
    return app;
}

int GtkApp::run() {
    // After an earlier panic the loop is not started, and the panic's exit code is returned at
    // once.
    if (event_loop::panicked()) return event_loop::exit_code();
    // first_event runs from inside the loop at high priority, ahead of ordinary idle work.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
            guarded([&] { static_cast<GtkApp*>(self)->first_event(); });
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    // running_ lets request_exit refuse when no loop is running.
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
        // A window that fails to build panics with the error, and so does a failing setup hook.
        if (!window) panic("Failed to setup app: " + window.error().text);
    }
    if (context_->assets) context_->assets->setup_assets(*this);
    if (parts_.setup) {
        if (auto status = parts_.setup(*this); !status) {
            panic("Failed to setup app: error encountered during setup hook: " + status.error().text);
        }
    }
}

Result<std::shared_ptr<GtkAppWindow>> GtkApp::create_window(const context::WindowSpec& spec) {
    // The web context is created with the first window and reused by every later one.
    if (!web_context_) {
        auto web_context = create_web_context(*this);
        if (!web_context) return std::unexpected(web_context.error());
        web_context_ = *web_context;
    }
    auto window = build_app_window(*this, spec, web_context_, *bridge_channel_);
    if (!window) return window;
    (*window)->on_close_request([this](GtkAppWindow& closing) { on_close_request(closing); });
    windows_.push_back(*window);
    if (spec.visible) {
        gtk_widget_show(GTK_WIDGET((*window)->gtk()));
        // Focus is requested only for a visible window, and its failure is ignored.
        if (spec.focus) (void)(*window)->set_focus();
    }
    return window;
}

void GtkApp::on_close_request(GtkAppWindow& window) {
    // The event records whether a tray icon is shown; every handler sees the same event, and any
    // one of them can prevent the close.
    WindowEvent event(WindowEventKind::close_requested, tray_ && tray_->shown());
    for (const auto& handler : parts_.window_event_handlers) handler(window, event);
    if (event.close_prevented()) return;
    // Nothing held the window open: it goes, and with the last window the program ends.
    std::erase_if(windows_, [&](const auto& held) {
        if (held.get() != &window) return false;
        // destroy runs while windows_ still holds the window's shared_ptr, before the entry is
        // erased.
        held->destroy();
        return true;
    });
    // Closing the last window ends the program with exit code 0.
    if (windows_.empty()) event_loop::request_end(0);
}

std::shared_ptr<GtkAppWindow> GtkApp::window(std::string_view label) const {
    for (const auto& window : windows_) {
        if (window->label() == label) return window;
    }
    return nullptr;
}

// Windows without a web view are skipped.
std::vector<std::shared_ptr<GtkWebview>> GtkApp::webviews() const {
    std::vector<std::shared_ptr<GtkWebview>> all;
    for (const auto& window : windows_) {
        if (window->webview()) all.push_back(window->webview());
    }
    return all;
}

// The vector is rebuilt on each call, and the first web view with the label wins.
std::shared_ptr<Webview> GtkApp::webview(std::string_view label) {
    for (const auto& view : webviews()) {
        if (view->label() == label) return view;
    }
    return nullptr;
}

std::optional<Image> GtkApp::default_window_icon() const { return context_->default_window_icon; }

Result<std::filesystem::path> GtkApp::app_data_dir() const {
    auto base = os::roaming_data_dir();
    if (!base) return std::unexpected(base.error());
    // The identifier names a folder under the roaming data folder; an empty identifier yields the
    // base folder itself.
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
    // Fails unless called while run() is inside gtk_main.
    if (!running_) return fail("the event loop is not running");
    event_loop::request_end(code);
    return {};
}

void GtkApp::cleanup() {
    // Only with a tray, which made the connection: getting the bus here without one could
    // start a bus of its own.
    GDBusConnection* bus = tray_ ? hold_session_bus() : nullptr;
    tray_.reset();  // removes the icon
    // Errors from hiding are ignored; every window is hidden regardless.
    for (const auto& window : windows_) (void)window->hide();
    // The unmap goes to the display now. No events are dispatched here any more: the program
    // handles nothing after the loop was asked to end.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
    // Without a tray a null bus is passed.
    settle_and_release(bus);
}

void GtkApp::cleanup_and_exit(int code) {
    cleanup();
    // std::exit does not unwind the stack, so cleanup is the only teardown that runs before the
    // process ends.
    std::exit(code);
}

}  // namespace brivelta::platform::gtk
