#pragma once
// The tray icon in the taskbar's notification area (Shell_NotifyIconW, version 4) with its
// popup menu, opened once per click of either button.

#include <memory>

#include "platform/desktop.hpp"

namespace brivelta::platform::win32 {

class TrayIcon {
public:
    // Fails when the menu was not made by this backend or the system refuses the icon. Menu
    // items report their id to spec.on_menu_event on the UI thread.
    static Result<std::unique_ptr<TrayIcon>> create(TraySpec spec, AppHandle& app);
    // Takes the icon off the notification area.
    virtual ~TrayIcon() = default;

    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

protected:
    TrayIcon() = default;
};

}  // namespace brivelta::platform::win32
