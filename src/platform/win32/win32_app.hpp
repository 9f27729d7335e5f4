#pragma once
// The running application on Win32: the message loop of the main thread, the windows made from
// the window definitions at the first message, the tray, the services and the exit with a code.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "platform/desktop.hpp"
#include "platform/win32/main_window.hpp"
#include "platform/win32/tray_icon.hpp"
#include "platform/win32/webview_engine.hpp"

namespace brivelta::platform::win32 {

struct AppParts {
    CommandHandler command_handler;
    std::vector<std::unique_ptr<Service>> services;  // the program's, in the order added
    SetupHandler setup;
    std::vector<WindowEventHandler> window_event_handlers;
};

class Win32App final : public App, public AppHandle {
public:
    // Binds the message loop to this thread and sets up every service in order.
    static Result<std::unique_ptr<Win32App>> create(context::AppContext context, AppParts parts,
                                                    std::shared_ptr<WebviewEngine> engine);
    ~Win32App() override;
    Win32App(const Win32App&) = delete;
    Win32App& operator=(const Win32App&) = delete;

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

private:
    Win32App(std::unique_ptr<context::AppContext> context, AppParts parts, std::shared_ptr<WebviewEngine> engine);
    Status setup_services();
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void first_event();
    Status create_window(const context::WindowSpec& spec);
    void on_close_request(Win32Window& window);
    void cleanup();

    struct WindowAndView {
        std::shared_ptr<Win32Window> window;
        std::shared_ptr<Webview> webview;
    };

    std::unique_ptr<context::AppContext> context_;
    AppParts parts_;
    std::shared_ptr<WebviewEngine> engine_;
    HWND loop_window_ = nullptr;  // message-only: receives the first event
    std::vector<WindowAndView> windows_;
    std::unique_ptr<TrayIcon> tray_;
    bool running_ = false;
};

}  // namespace brivelta::platform::win32
