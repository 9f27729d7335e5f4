#pragma once
// The tray icon on StatusNotifierItem (libayatana-appindicator3) with its GtkMenu.

#include <memory>
#include <string>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

Result<std::shared_ptr<platform::MenuItem>> create_tray_menu_item(std::string id, std::string text, bool enabled);
Result<std::shared_ptr<platform::Menu>> create_tray_menu();

class TrayIcon {
public:
    // Menu items report their id to spec.on_menu_event on the UI thread.
    static Result<std::unique_ptr<TrayIcon>> create(platform::TraySpec spec, platform::AppHandle& app);
    // Takes the icon off the tray and removes its image file.
    virtual ~TrayIcon();
    // Whether a tray shows the icon now: a StatusNotifierItem host took the item, or an XEmbed
    // tray is there for the fallback icon.
    virtual bool shown() const = 0;

    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

protected:
    TrayIcon() = default;
};

}  // namespace brivelta::platform::gtk
