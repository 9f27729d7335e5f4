#include "shell/tray.hpp"

namespace brivelta::shell {

void on_window_event(platform::Window& window, platform::WindowEvent& event) {
    if (event.kind() != platform::WindowEventKind::close_requested) return;
    // Hide first, then refuse: the window, its page and the process stay alive. Without a tray
    // icon a hidden window could only come back through a hot key and the program could not be
    // ended at all, so it goes to the task bar instead.
    if (event.tray_icon_shown()) {
        (void)window.hide();
    } else {
        (void)window.minimize();
    }
    event.prevent_close();
}

}  // namespace brivelta::shell
