/*
 * Builds and drives a top-level Win32 window from a WindowSpec. create registers the class, turns
 * the spec's client size into an outer size for the chosen style, and passes the object as the
 * creation parameter, which procedure looks up through window_owner before sending messages to
 * handle_message. handle_message turns the spec's client-size limits into outer track sizes and
 * gives WM_CLOSE to the close handler instead of destroying the window. show and hide check
 * visibility afterwards and report any mismatch. The destructor detaches the object before
 * destroying the window.
 */
#include "platform/win32/main_window.hpp"

#include <cmath>

#include "platform/os/utf16_win32.hpp"
#include "platform/win32/guarded.hpp"
#include "platform/win32/window_class.hpp"

namespace brivelta::platform::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"BriveltaMainWindow";

// Without decorations the other flags are ignored. The maximize box needs a resizable frame, so
// resizable false with maximizable true gives no maximize box.
DWORD style_for(const context::WindowSpec& spec) {
    if (!spec.decorations) return WS_POPUP;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (spec.resizable) style |= WS_THICKFRAME;
    if (spec.resizable && spec.maximizable) style |= WS_MAXIMIZEBOX;
    if (spec.minimizable) style |= WS_MINIMIZEBOX;
    return style;
}

// Rounds to the nearest whole pixel, halves away from zero: 100.5 becomes 101.
LONG pixels(double logical) { return static_cast<LONG>(std::lround(logical)); }

}  // namespace

Win32Window::Win32Window(const context::WindowSpec& spec)
    : label_(spec.label), spec_(spec), style_(style_for(spec)), extended_style_(WS_EX_APPWINDOW) {}

Win32Window::~Win32Window() {
    if (window_ != nullptr) {
        // The procedure must not reach this object while the window goes.
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

Result<std::shared_ptr<Win32Window>> Win32Window::create(const context::WindowSpec& spec,
                                                         const std::optional<Image>& icon) {
    if (auto registered = register_window_class(kWindowClass, &Win32Window::procedure); !registered) {
        return std::unexpected(registered.error());
    }
    // Plain new because the constructor is private and make_shared cannot reach it.
    std::shared_ptr<Win32Window> window(new Win32Window(spec));
    // outer_size reads style_, which the constructor set. With a caption and frame, a client area
    // of 800×600 gives a larger outer size.
    const SIZE size = window->outer_size(spec.width, spec.height);
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    // Both coordinates are needed; with only one given, the system places the window on both axes.
    if (spec.x && spec.y) {
        x = pixels(*spec.x);
        y = pixels(*spec.y);
    }
    const std::wstring title = utf8_to_utf16(spec.title);
    const HWND handle =
        ::CreateWindowExW(window->extended_style_, kWindowClass, title.c_str(), window->style_, x, y, size.cx, size.cy,
                          nullptr, nullptr, ::GetModuleHandleW(nullptr), window.get());
    if (handle == nullptr) return last_error("cannot create the window `" + spec.label + "`");
    window->window_ = handle;
    // An image that does not convert leaves icon_ empty, and no WM_SETICON is sent.
    if (icon) window->icon_ = icon_from_image(*icon);
    if (window->icon_) {
        // icon_ lives as long as the window because the window only borrows the handle.
        const auto icon_handle = reinterpret_cast<LPARAM>(window->icon_->get());
        ::SendMessageW(handle, WM_SETICON, ICON_SMALL, icon_handle);
        ::SendMessageW(handle, WM_SETICON, ICON_BIG, icon_handle);
    }
    return window;
}

SIZE Win32Window::outer_size(double client_width, double client_height) const {
    RECT rect{0, 0, pixels(client_width), pixels(client_height)};
    ::AdjustWindowRectEx(&rect, style_, FALSE, extended_style_);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void Win32Window::show_as_defined() {
    // A definition that is not visible leaves the window hidden and ignores maximized and focus.
    if (!spec_.visible) return;
    ::ShowWindow(window_, spec_.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (spec_.focus) (void)set_focus();
}

Status Win32Window::show() {
    // A visible window, minimized or not, is left as it is.
    if (::IsWindowVisible(window_)) return {};
    ::ShowWindow(window_, SW_SHOW);
    // The return value of ShowWindow reports the earlier visibility, not success, so the state is
    // checked afterwards.
    if (!::IsWindowVisible(window_)) return fail("the window `" + label_ + "` did not become visible");
    return {};
}

Status Win32Window::hide() {
    ::ShowWindow(window_, SW_HIDE);
    if (::IsWindowVisible(window_)) return fail("the window `" + label_ + "` is still visible");
    return {};
}

Status Win32Window::set_focus() {
    // A hidden or minimized window counts as success without any change.
    if (!::IsWindowVisible(window_) || ::IsIconic(window_)) return {};
    if (::GetForegroundWindow() == window_) return {};
    // The system's foreground rules may refuse this, which is reported as a failure.
    if (!::SetForegroundWindow(window_)) {
        return fail("the system did not let the window `" + label_ + "` come to the front");
    }
    return {};
}

LRESULT CALLBACK Win32Window::procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* window = window_owner<Win32Window>(handle, message, lparam);
    // Messages that arrive before the object is known get default handling.
    if (window == nullptr) return ::DefWindowProcW(handle, message, wparam, lparam);
    // Messages of the creation itself (WM_GETMINMAXINFO among them) come before
    // CreateWindowExW returns the handle.
    if (message == WM_NCCREATE) window->window_ = handle;
    LRESULT result = 0;
    guarded([&] { result = window->handle_message(message, wparam, lparam); });
    return result;
}

LRESULT Win32Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_GETMINMAXINFO: {
            // The limits count the client area; the system wants the outer size.
            auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
            // With only minWidth = 400, outer_size(400, 0) runs, and only the x limit is written;
            // the system keeps its own y limit.
            if (spec_.minWidth || spec_.minHeight) {
                const SIZE least = outer_size(spec_.minWidth.value_or(0), spec_.minHeight.value_or(0));
                if (spec_.minWidth) limits->ptMinTrackSize.x = least.cx;
                if (spec_.minHeight) limits->ptMinTrackSize.y = least.cy;
            }
            if (spec_.maxWidth || spec_.maxHeight) {
                const SIZE most = outer_size(spec_.maxWidth.value_or(0), spec_.maxHeight.value_or(0));
                if (spec_.maxWidth) limits->ptMaxTrackSize.x = most.cx;
                if (spec_.maxHeight) limits->ptMaxTrackSize.y = most.cy;
            }
            return 0;
        }
        case WM_CLOSE:
            // The application decides: the program's handler hides the window and keeps it.
            // A copy: when nothing prevents the close, the application lets this window go
            // inside the call.
            if (auto handler = close_handler_) handler(*this);
            // Returning without DefWindowProcW keeps the system from destroying the window.
            return 0;
        default: return ::DefWindowProcW(window_, message, wparam, lparam);
    }
}

}  // namespace brivelta::platform::win32
