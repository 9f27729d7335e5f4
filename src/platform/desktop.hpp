#pragma once
// The desktop as the program's own code sees it: the application builder, the running
// application's handle, windows and web views by label, tray and menus, services, the command
// bridge's invocation and responder. The GTK backend (gtk/) implements it on Linux; tests use
// a recording double (tests/support/). Nothing here names a toolkit.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/hotkey.hpp"
#include "platform/image.hpp"
#include "platform/result.hpp"

namespace brivelta::context {
struct AppContext;
}

namespace brivelta::platform {

using Json = nlohmann::json;

class Webview;

class Window {
public:
    virtual ~Window() = default;
    virtual std::string label() const = 0;
    virtual std::vector<std::string> webview_labels() const = 0;
    // Makes a hidden window visible; a visible (also a minimized) window is left as it is.
    virtual Status show() = 0;
    // Makes the window invisible; its web view and document stay alive.
    virtual Status hide() = 0;
    // Brings a visible, not minimized window to the front with the keyboard focus.
    virtual Status set_focus() = 0;
    // Minimizes the window to the task bar; it stays visible there and its page stays alive.
    // Only a desktop without a tray needs it; the default says the window cannot.
    virtual Status minimize() { return fail("the window " + label() + " cannot be minimized"); }
};

class Webview {
public:
    virtual ~Webview() = default;
    virtual std::string label() const = 0;
    virtual std::shared_ptr<Window> window() = 0;
    // Hands the script to the engine for the document shown now; the result is discarded.
    virtual Status eval(std::string_view script) = 0;
    // The token of the top-level document shown now (the one the command bridge hears), empty
    // while none holds one: what page listeners are kept under.
    virtual std::string document() const { return {}; }
};

enum class WindowEventKind : std::uint8_t { close_requested, other };

class WindowEvent {
public:
    // tray_icon_shown: whether a tray shows the program's icon at this moment, so that a hidden
    // window can be brought back from it. A backend whose tray is always there leaves it true.
    explicit WindowEvent(WindowEventKind kind, bool tray_icon_shown = true)
        : kind_(kind), tray_icon_shown_(tray_icon_shown) {}
    WindowEventKind kind() const { return kind_; }
    bool tray_icon_shown() const { return tray_icon_shown_; }
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

private:
    WindowEventKind kind_;
    bool tray_icon_shown_;
    bool close_prevented_ = false;
};

// Answers one command call exactly once; later answers are ignored.
class Responder {
public:
    using Sink = std::function<void(bool resolved, Json value)>;
    Responder() = default;
    explicit Responder(Sink sink) : sink_(std::move(sink)) {}
    void resolve(Json value) { answer(true, std::move(value)); }
    void reject(Json value) { answer(false, std::move(value)); }
    bool answered() const { return !sink_; }

private:
    void answer(bool resolved, Json value) {
        if (auto sink = std::exchange(sink_, nullptr)) sink(resolved, std::move(value));
    }
    Sink sink_;
};

class AppHandle;

// What the bridge hands to the application's command handler for an admitted call.
struct Invocation {
    std::string name;
    std::variant<Json, std::vector<std::uint8_t>> arguments;  // a JSON value, or raw bytes
    std::shared_ptr<Webview> webview;
    AppHandle* app = nullptr;
    Responder responder;
};

// True when the handler knows the name (it has then answered); false leaves the answer to
// the bridge ("Command NAME not found").
using CommandHandler = std::function<bool(Invocation&)>;

// A built-in command admitted for a service: "plugin:FAMILY|COMMAND".
struct ServiceCall {
    std::string command;
    Json arguments;
    std::shared_ptr<Webview> webview;
    AppHandle* app = nullptr;
    Responder responder;
    std::string document;  // the calling document's token: what it registers belongs to it
};

class Service {
public:
    virtual ~Service() = default;
    // The registered name, which is also the family word of its commands.
    virtual std::string_view name() const = 0;
    // Run while the application is built, in the order the services were added.
    virtual Status setup(AppHandle& app) = 0;
    // Scripts every page receives before the page interface scripts.
    virtual std::vector<std::string> page_scripts() const { return {}; }
    // True when the service knows the command (it then answers through the responder).
    virtual bool handle(ServiceCall& call) = 0;
    // The web view let the top-level document with this token go (it is no longer shown nor
    // kept for the back/forward cache): whatever it registered goes with it.
    virtual void document_ended(std::string_view /*webview*/, std::string_view /*document*/) {}
};

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual std::string id() const = 0;
};

class Menu {
public:
    virtual ~Menu() = default;
    virtual Status append(std::shared_ptr<MenuItem> item) = 0;
};

using MenuEventHandler = std::function<void(AppHandle&, std::string_view item_id)>;

struct TraySpec {
    std::shared_ptr<Menu> menu;
    bool menu_on_left_click = true;  // the menu opens on the right button always
    std::optional<Image> icon;
    std::optional<std::string> tooltip;
    std::optional<std::string> title;
    MenuEventHandler on_menu_event;
};

// The running application, as handlers reach it.
class AppHandle {
public:
    virtual ~AppHandle() = default;
    // The application context the application was built from (read-only for its whole life).
    virtual const context::AppContext& context() const = 0;
    virtual std::shared_ptr<Webview> webview(std::string_view label) = 0;
    virtual std::optional<Image> default_window_icon() const = 0;
    // The roaming application-data folder joined with the identifier.
    virtual Result<std::filesystem::path> app_data_dir() const = 0;

    virtual Result<std::shared_ptr<MenuItem>> create_menu_item(std::string id, std::string text, bool enabled) = 0;
    virtual Result<std::shared_ptr<Menu>> create_menu() = 0;
    // Adds the icon to the tray; the backend keeps it until the clean-up before exit.
    virtual Status build_tray(TraySpec spec) = 0;

    // Posts the request to end the event loop with the code; fails when the loop is gone.
    virtual Status request_exit(int code) = 0;
    // Removes the tray icon and hides the windows, then ends the process with the code.
    // Does not return in a real backend.
    virtual void cleanup_and_exit(int code) = 0;
};

using SetupHandler = std::function<Status(AppHandle&)>;
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;
// Called for every press and release of a registered hot key. Presses arrive on the UI
// thread; a release may come from a thread of the service, so a handler touches nothing then.
using HotKeyHandler = std::function<void(AppHandle&, const HotKey&, const HotKeyEvent&)>;

class App {
public:
    virtual ~App() = default;
    // Runs the event loop on the calling (main) thread; returns the process's exit code:
    // the code of the exit request, or 101 after a panic in a handler or at the first event.
    virtual int run() = 0;
};

class AppBuilder {
public:
    virtual ~AppBuilder() = default;
    virtual void set_command_handler(CommandHandler handler) = 0;
    virtual void add_service(std::unique_ptr<Service> service) = 0;
    virtual void set_setup(SetupHandler handler) = 0;
    virtual void add_window_event_handler(WindowEventHandler handler) = 0;
    // Creates the event loop on this thread and sets up the services in order.
    virtual Result<std::unique_ptr<App>> build(context::AppContext context) = 0;
};

// What a backend offers the entry point.
class Platform {
public:
    virtual ~Platform() = default;
    virtual std::unique_ptr<AppBuilder> create_builder() = 0;
    virtual std::unique_ptr<Service> create_notification_service() = 0;
    virtual std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey> hot_keys,
                                                                    HotKeyHandler handler) = 0;
};

}  // namespace brivelta::platform
