#pragma once
// The application's default window icon: 32 by 32 RGBA pixels drawn at compile time into
// constant data of the program. The main window and the tray icon show it.

#include <array>
#include <cstdint>

#include "platform/image.hpp"

namespace brivelta::context {

inline constexpr std::uint32_t kWindowIconSize = 32;

// Row by row, four bytes a pixel (red, green, blue, alpha).
extern const std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> kDefaultWindowIconRgba;

// DEFAULT_WINDOW_ICON: borrows the constant pixels.
platform::Image default_window_icon();

}  // namespace brivelta::context
