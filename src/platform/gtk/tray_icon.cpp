#include "platform/gtk/tray_icon.hpp"

namespace brivelta::platform::gtk {

Result<std::shared_ptr<MenuItem>> create_tray_menu_item(std::string, std::string, bool) {
    return fail("the tray is not available yet");
}

Result<std::shared_ptr<Menu>> create_tray_menu() { return fail("the tray is not available yet"); }

TrayIcon::~TrayIcon() = default;

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TraySpec, AppHandle&) {
    return fail("the tray is not available yet");
}

}  // namespace brivelta::platform::gtk
