#pragma once
// An image as the program hands it to the desktop (window icon, tray icon), apart from the
// desktop interface so that the compiled-in record can hold one without knowing the desktop.

#include <cstdint>
#include <span>

namespace brivelta::platform {

// Borrowed pixels: whoever keeps an image beyond the call (the tray, a window) copies them.
struct Image {
    std::span<const std::uint8_t> rgba;  // row by row, 4 bytes a pixel
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace brivelta::platform
