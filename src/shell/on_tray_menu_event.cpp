#include "shell/main_window.hpp"
#include "shell/tray.hpp"

namespace brivelta::shell {

void on_tray_menu_event(platform::AppHandle& app, std::string_view item_id) {
    if (item_id == kTrayOpenId) {
        if (const auto main = main_window(app)) {
            (void)main->window->show();
            (void)main->window->set_focus();
        }
        return;
    }
    if (item_id == kTrayQuitId) {
        // Without a loop to take the request, quit right here rather than not at all.
        if (!app.request_exit(0)) app.cleanup_and_exit(0);
    }
}

}  // namespace brivelta::shell
