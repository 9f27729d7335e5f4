#pragma once
// A top-level Win32 window made from a window definition, as the program sees it (Window).
// Its web view comes from the web-view engine and is attached after creation.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/window_spec.hpp"
#include "platform/desktop.hpp"
#include "platform/win32/icon_image.hpp"

namespace brivelta::platform::win32 {

class Win32Window final : public Window {
public:
    using CloseHandler = std::function<void(Win32Window&)>;

    // Creates the window hidden; show_as_defined() shows it as the definition says. The
    // client area gets the definition's size, the position is the system's default.
    static Result<std::shared_ptr<Win32Window>> create(const context::WindowSpec& spec,
                                                       const std::optional<Image>& icon);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    std::string label() const override { return label_; }
    std::vector<std::string> webview_labels() const override { return webview_labels_; }
    Status show() override;
    Status hide() override;
    Status set_focus() override;

    void show_as_defined();
    void attach_webview(std::string label) { webview_labels_.push_back(std::move(label)); }
    void on_close_request(CloseHandler handler) { close_handler_ = std::move(handler); }
    HWND handle() const { return window_; }

private:
    explicit Win32Window(const context::WindowSpec& spec);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    // The outer size of a window whose client area has this size.
    SIZE outer_size(double client_width, double client_height) const;

    std::string label_;
    context::WindowSpec spec_;
    DWORD style_ = 0;
    DWORD extended_style_ = 0;
    HWND window_ = nullptr;
    std::optional<OwnedIcon> icon_;
    std::vector<std::string> webview_labels_;
    CloseHandler close_handler_;
};

}  // namespace brivelta::platform::win32
