#include "shell/tray.hpp"

namespace brivelta::shell {

void on_window_event(platform::Window& window, platform::WindowEvent& event) {
    if (event.kind() != platform::WindowEventKind::close_requested) return;
    // Hide first, then refuse: the window, its page and the process stay alive.
    (void)window.hide();
    event.prevent_close();
}

}  // namespace brivelta::shell
