#pragma once
// The tray icon with its two-item menu, and closing the window into the tray.

#include <string_view>

#include "platform/desktop.hpp"

namespace brivelta::shell {

inline constexpr const char* kTrayOpenId = "open";
inline constexpr const char* kTrayOpenText = "Открыть Бривельта";
inline constexpr const char* kTrayQuitId = "quit";
inline constexpr const char* kTrayQuitText = "Выйти";

// The setup step, run once after the main window exists: builds the tray menu and icon.
// Any failure is returned unchanged and leaves no tray behind.
Status setup_tray(platform::AppHandle& app);

// "open" shows and focuses the main window; "quit" ends the program with exit code 0.
void on_tray_menu_event(platform::AppHandle& app, std::string_view item_id);

// A close request hides the window and is refused: the program lives on in the tray. While no
// tray shows the icon, the window is minimized instead, so that it stays reachable.
void on_window_event(platform::Window& window, platform::WindowEvent& event);

}  // namespace brivelta::shell
