/*
 * Builds the two-item tray menu and the tray icon, returning the first failure unchanged.
 */
#include "log/log.hpp"
#include "shell/tray.hpp"

namespace brivelta::shell {

Status setup_tray(platform::AppHandle& app) {
    auto open = app.create_menu_item(kTrayOpenId, kTrayOpenText, true);
    if (!open) return std::unexpected(open.error());
    auto quit = app.create_menu_item(kTrayQuitId, kTrayQuitText, true);
    if (!quit) return std::unexpected(quit.error());
    auto menu = app.create_menu();
    if (!menu) return std::unexpected(menu.error());
    if (auto appended = (*menu)->append(*open); !appended) return appended;
    if (auto appended = (*menu)->append(*quit); !appended) return appended;

    platform::TraySpec spec;
    spec.menu = *menu;
    spec.menu_on_left_click = true;  // both buttons open the same menu
    // The default window icon may be empty; it is passed to the tray as it is.
    spec.icon = app.default_window_icon();
    spec.on_menu_event = on_tray_menu_event;
    // Nothing is handed to the app before this call, so an earlier failure leaves only an unused
    // menu and items.
    if (auto built = app.build_tray(std::move(spec)); !built) return built;

    log::append_log_line("окно и трей созданы");
    return {};
}

}  // namespace brivelta::shell
