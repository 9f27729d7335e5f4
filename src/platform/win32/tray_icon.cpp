// With NOTIFYICON_VERSION_4 the icon's window hears of a right click twice (WM_RBUTTONUP, then
// WM_CONTEXTMENU) and of a left click as WM_LBUTTONUP (then NIN_SELECT): the menu opens on
// WM_CONTEXTMENU and WM_LBUTTONUP only, so once per click. The window is a hidden top-level
// one, not message-only, since only top-level windows hear the "TaskbarCreated" broadcast
// after which the icon must be added again.

#include "platform/win32/tray_icon.hpp"

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/guarded.hpp"
#include "platform/win32/icon_image.hpp"
#include "platform/win32/tray_menu.hpp"
#include "platform/win32/window_class.hpp"

namespace brivelta::platform::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"BriveltaTray";
constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kIconId = 1;

class ShellTrayIcon final : public TrayIcon {
public:
    ShellTrayIcon(AppHandle& app, std::shared_ptr<TrayMenu> menu, TraySpec spec)
        : app_(app),
          menu_(std::move(menu)),
          menu_on_left_click_(spec.menu_on_left_click),
          handler_(std::move(spec.on_menu_event)) {
        // An image that does not convert leaves the icon without an image; the tray still comes up.
        if (spec.icon) icon_ = icon_from_image(*spec.icon);
    }

    ~ShellTrayIcon() override {
        if (added_) {
            NOTIFYICONDATAW data = base_data();
            ::Shell_NotifyIconW(NIM_DELETE, &data);
        }
        if (popup_ != nullptr) ::DestroyMenu(popup_);
        if (window_ != nullptr) {
            ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            ::DestroyWindow(window_);
        }
    }

    Status build() {
        if (auto registered = register_window_class(kWindowClass, &ShellTrayIcon::procedure); !registered) {
            return registered;
        }
        taskbar_created_ = ::RegisterWindowMessageW(L"TaskbarCreated");
        window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), this);
        if (window_ == nullptr) return last_error("cannot create the tray icon's window");
        popup_ = ::CreatePopupMenu();
        if (popup_ == nullptr) return last_error("cannot create the tray menu");
        const auto& items = menu_->items();
        for (std::size_t index = 0; index < items.size(); ++index) {
            const UINT flags = MF_STRING | (items[index]->enabled() ? MF_ENABLED : MF_GRAYED);
            if (!::AppendMenuW(popup_, flags, index + 1, items[index]->text().c_str())) {
                return last_error("cannot add the item `" + items[index]->id() + "` to the tray menu");
            }
        }
        return add();
    }

private:
    NOTIFYICONDATAW base_data() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        data.uID = kIconId;
        return data;
    }

    Status add() {
        NOTIFYICONDATAW data = base_data();
        // No NIF_TIP and no NIF_SHOWTIP: the icon has no tooltip.
        data.uFlags = NIF_MESSAGE;
        data.uCallbackMessage = kIconMessage;
        if (icon_) {
            data.uFlags |= NIF_ICON;
            data.hIcon = icon_->get();
        }
        if (!::Shell_NotifyIconW(NIM_ADD, &data)) {
            return fail("cannot add the tray icon to the taskbar's notification area");
        }
        added_ = true;
        data.uVersion = NOTIFYICON_VERSION_4;
        ::Shell_NotifyIconW(NIM_SETVERSION, &data);
        return {};
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = window_owner<ShellTrayIcon>(window, message, lparam);
        if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
        if (message == kIconMessage) {
            const UINT event = LOWORD(lparam);
            if (event == WM_CONTEXTMENU || (event == WM_LBUTTONUP && self->menu_on_left_click_)) {
                guarded([&] { self->open_menu(); });
            }
            return 0;
        }
        if (message == self->taskbar_created_ && message != 0) {
            // A new taskbar knows no icons: add ours again. A failure leaves it out until the
            // next one; the clean-up still asks for its removal.
            (void)self->add();
            return 0;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    void open_menu() {
        if (menu_open_) return;
        menu_open_ = true;
        POINT at{};
        ::GetCursorPos(&at);
        // Without the foreground the menu would not close when the user clicks elsewhere;
        // the posted WM_NULL lets the next click after it work.
        ::SetForegroundWindow(window_);
        const auto chosen = static_cast<UINT>(
            ::TrackPopupMenu(popup_, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
        ::PostMessageW(window_, WM_NULL, 0, 0);
        menu_open_ = false;
        const auto& items = menu_->items();
        if (chosen == 0 || chosen > items.size() || !handler_) return;
        // Copies: the handler may end the program, and with it this icon.
        const std::string id = items[chosen - 1]->id();
        const MenuEventHandler handler = handler_;
        handler(app_, id);
    }

    AppHandle& app_;
    std::shared_ptr<TrayMenu> menu_;
    bool menu_on_left_click_;
    MenuEventHandler handler_;
    std::optional<OwnedIcon> icon_;
    HWND window_ = nullptr;
    HMENU popup_ = nullptr;
    UINT taskbar_created_ = 0;
    bool added_ = false;
    bool menu_open_ = false;
};

}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TraySpec spec, AppHandle& app) {
    std::shared_ptr<TrayMenu> menu;
    if (spec.menu) {
        menu = std::dynamic_pointer_cast<TrayMenu>(spec.menu);
        if (!menu) return fail("the tray's menu was not made by this backend");
    } else {
        menu = std::make_shared<TrayMenu>();
    }
    auto tray = std::make_unique<ShellTrayIcon>(app, std::move(menu), std::move(spec));
    if (auto status = tray->build(); !status) return std::unexpected(status.error());
    return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace brivelta::platform::win32
