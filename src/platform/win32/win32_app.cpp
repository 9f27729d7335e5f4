/*
 * Runs the application on the thread that creates it. create registers a message-only window that
 * carries the app, then sets up the services in the order they were added. run posts one private
 * message to that window and pumps the thread's queue. When that message is dispatched, procedure
 * hands it to first_event, which creates the flagged windows with their web views, sets up the
 * assets and runs the setup hook, panicking on any failure. windows_ pairs each window with its
 * web view; a close request that no handler prevents drops the pair, and dropping the last pair
 * asks the loop to end.
 */
#include "platform/win32/win32_app.hpp"

#include <cstdlib>

#include "context/asset_table.hpp"
#include "platform/os/os.hpp"
#include "platform/panic.hpp"
#include "platform/win32/event_loop.hpp"
#include "platform/win32/guarded.hpp"
#include "platform/win32/tray_menu.hpp"
#include "platform/win32/window_class.hpp"

namespace brivelta::platform::win32 {
namespace {

constexpr const wchar_t* kLoopWindowClass = L"BriveltaLoop";
// The application's private message; WM_APP and above are left to a program's own use, so no
// system message collides with it.
constexpr UINT kFirstEvent = WM_APP + 1;

}  // namespace

Win32App::Win32App(std::unique_ptr<context::AppContext> context, AppParts parts, std::shared_ptr<WebviewEngine> engine)
    : context_(std::move(context)), parts_(std::move(parts)), engine_(std::move(engine)) {}

// User data is cleared before DestroyWindow, so procedure finds no app for the messages sent
// during destruction and passes them to DefWindowProcW.
Win32App::~Win32App() {
    tray_.reset();
    windows_.clear();
    // The services (the hot keys' window among them) go with parts_, after the windows.
    if (loop_window_ != nullptr) {
        ::SetWindowLongPtrW(loop_window_, GWLP_USERDATA, 0);
        ::DestroyWindow(loop_window_);
    }
}

Result<std::unique_ptr<Win32App>> Win32App::create(context::AppContext context, AppParts parts,
                                                   std::shared_ptr<WebviewEngine> engine) {
    event_loop::bind_to_this_thread();
    std::unique_ptr<Win32App> app(
        new Win32App(std::make_unique<context::AppContext>(std::move(context)), std::move(parts), std::move(engine)));
    // Registration is cached per class name, so a second app in the same process gets the first
    // call's result.
    if (auto registered = register_window_class(kLoopWindowClass, &Win32App::procedure); !registered) {
        return std::unexpected(registered.error());
    }
    // HWND_MESSAGE makes a window that is never shown but receives posted messages; app.get() is
    // the creation parameter that window_owner stores at WM_NCCREATE.
    app->loop_window_ = ::CreateWindowExW(0, kLoopWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          ::GetModuleHandleW(nullptr), app.get());
    if (app->loop_window_ == nullptr) return last_error("cannot create the application's message window");
    // The first service that fails stops the rest, and the returned app is destroyed through its
    // unique_ptr, which runs the destructor above.
    if (auto status = app->setup_services(); !status) return std::unexpected(status.error());
    return app;
}

Status Win32App::setup_services() {
    for (auto& service : parts_.services) {
        if (auto status = service->setup(*this); !status) {
            return fail("failed to initialize plugin `" + std::string(service->name()) + "`: " + status.error().text);
        }
    }
    return {};
}

int Win32App::run() {
    // A panic already recorded on the event loop skips the loop and returns the code that was
    // recorded with it.
    if (event_loop::panicked()) return event_loop::exit_code();
    // The first event is posted rather than handled here, so windows are created from inside the
    // loop.
    if (!::PostMessageW(loop_window_, kFirstEvent, 0, 0)) {
        panic("Failed to setup app: cannot post the first event: " +
              os::error_text(static_cast<int>(::GetLastError())));
    }
    // request_exit refuses unless this flag is set, so it holds only while messages are pumped.
    running_ = true;
    MSG message{};
    // GetMessageW answers 0 for WM_QUIT and -1 when it cannot read the queue at all.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    running_ = false;
    cleanup();
    return event_loop::exit_code();
}

LRESULT CALLBACK Win32App::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* app = window_owner<Win32App>(window, message, lparam);
    // Messages other than the first event, and messages that arrive before WM_NCCREATE stored the
    // app, go to the default procedure.
    if (app == nullptr || message != kFirstEvent) return ::DefWindowProcW(window, message, wparam, lparam);
    guarded([&] { app->first_event(); });
    return 0;
}

void Win32App::first_event() {
    // A failing window is a panic, and windows created before it stay in windows_. Assets and the
    // setup hook come after all the windows, so the hook can find them.
    for (const auto& spec : context_->config.app.windows) {
        if (!spec.create) continue;
        if (auto created = create_window(spec); !created) panic("Failed to setup app: " + created.error().text);
    }
    if (context_->assets) context_->assets->setup_assets(*this);
    if (parts_.setup) {
        if (auto status = parts_.setup(*this); !status) {
            panic("Failed to setup app: error encountered during setup hook: " + status.error().text);
        }
    }
}

Status Win32App::create_window(const context::WindowSpec& spec) {
    auto window = Win32Window::create(spec, context_->default_window_icon);
    if (!window) return std::unexpected(window.error());
    auto webview = engine_->create_webview(*window, spec);
    // The window goes with its handle when there is no web view for it.
    if (!webview) return std::unexpected(webview.error());
    (*window)->attach_webview((*webview)->label());
    (*window)->on_close_request([this](Win32Window& closing) { on_close_request(closing); });
    // The pair is kept only once both parts exist; webview(label) and on_close_request search this
    // list.
    windows_.push_back({*window, *webview});
    (*window)->show_as_defined();
    return {};
}

void Win32App::on_close_request(Win32Window& window) {
    // Every handler sees the same event, so one handler preventing the close keeps the window even
    // though later handlers still run.
    WindowEvent event(WindowEventKind::close_requested);
    for (const auto& handler : parts_.window_event_handlers) handler(window, event);
    if (event.close_prevented()) return;
    // Nothing held the window open: it goes, and with the last window the program ends.
    std::erase_if(windows_, [&](const WindowAndView& held) { return held.window.get() == &window; });
    // With two windows, closing one leaves the loop running; closing the second empties windows_,
    // and request_end(0) ends the loop with code 0.
    if (windows_.empty()) (void)event_loop::request_end(0);
}

// A linear search by web-view label; the first match wins, and nullptr is returned when nothing
// matches.
std::shared_ptr<Webview> Win32App::webview(std::string_view label) {
    for (const auto& held : windows_) {
        if (held.webview->label() == label) return held.webview;
    }
    return nullptr;
}

std::optional<Image> Win32App::default_window_icon() const { return context_->default_window_icon; }

Result<std::filesystem::path> Win32App::app_data_dir() const {
    auto base = os::roaming_data_dir();
    if (!base) return std::unexpected(base.error());
    return *base / context_->config.identifier;
}

Result<std::shared_ptr<MenuItem>> Win32App::create_menu_item(std::string id, std::string text, bool enabled) {
    return create_tray_menu_item(std::move(id), std::move(text), enabled);
}

Result<std::shared_ptr<Menu>> Win32App::create_menu() { return std::make_shared<TrayMenu>(); }

// tray_ is replaced only when creation succeeds, which releases any earlier tray.
Status Win32App::build_tray(TraySpec spec) {
    auto tray = TrayIcon::create(std::move(spec), *this);
    if (!tray) return std::unexpected(tray.error());
    tray_ = std::move(*tray);
    return {};
}

Status Win32App::request_exit(int code) {
    // This fails before run and after its loop, which lets a caller fall back to cleanup_and_exit.
    if (!running_) return fail("the event loop is not running");
    if (!event_loop::request_end(code)) return fail("cannot post the end of the event loop");
    return {};
}

void Win32App::cleanup() {
    tray_.reset();  // takes the icon off the notification area
    for (const auto& held : windows_) (void)held.window->hide();
}

void Win32App::cleanup_and_exit(int code) {
    // std::exit destroys no automatic objects, so the tray is removed and the windows are hidden
    // first.
    cleanup();
    std::exit(code);
}

}  // namespace brivelta::platform::win32
