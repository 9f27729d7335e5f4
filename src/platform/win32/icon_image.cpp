/*
 * Turns an RGBA pixel buffer into an owned Windows icon. It checks the size, copies the pixels
 * into a 32-bit top-down DIB section in blue, green, red, alpha order, adds a blank monochrome
 * mask and joins the two bitmaps with CreateIconIndirect. Guards delete both bitmaps on every
 * return, because the icon keeps its own copies of them.
 */
#include "platform/win32/icon_image.hpp"

#include <cstdint>
#include <cstring>

namespace brivelta::platform::win32 {
namespace {

// Handles of GDI objects that only live while the icon is made.
struct DeleteObjectOnExit {
    HGDIOBJ object;
    ~DeleteObjectOnExit() {
        if (object != nullptr) ::DeleteObject(object);
    }
};

}  // namespace

std::optional<OwnedIcon> icon_from_image(const Image& image) {
    constexpr std::uint32_t largest_side = 1024;
    // Zero rejects an empty image, and either side above 1024 is refused, so 1024×1025 gives
    // nothing.
    if (image.width == 0 || image.height == 0 || image.width > largest_side || image.height > largest_side) {
        return std::nullopt;
    }
    const std::size_t pixels = std::size_t{image.width} * image.height;
    // Four bytes per pixel: a 2×3 image needs exactly 24 bytes, and 23 or 25 return nothing.
    if (image.rgba.size() != pixels * 4) return std::nullopt;

    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = -static_cast<LONG>(image.height);  // top-down, as the pixels come
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP colour =
        ::CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    // The guard is made before the null check and does nothing for a null handle, so the bitmap
    // goes on every later return.
    const DeleteObjectOnExit colour_guard{colour};
    if (colour == nullptr || bits == nullptr) return std::nullopt;

    // The masks read each pixel as a little-endian 32-bit value, so memory holds blue, green, red,
    // alpha: RGBA (10, 20, 30, 255) is stored as 30, 20, 10, 255.
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* in = image.rgba.data() + i * 4;
        out[i * 4 + 0] = in[2];  // blue
        out[i * 4 + 1] = in[1];  // green
        out[i * 4 + 2] = in[0];  // red
        out[i * 4 + 3] = in[3];  // alpha
    }
    // With a 32-bit colour bitmap the alpha channel decides; the mask only has to exist.
    const HBITMAP mask = ::CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1, nullptr);
    const DeleteObjectOnExit mask_guard{mask};
    if (mask == nullptr) return std::nullopt;

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    const HICON icon = ::CreateIconIndirect(&info);
    // On failure here both guards still delete the bitmaps.
    if (icon == nullptr) return std::nullopt;
    return OwnedIcon(icon);
}

}  // namespace brivelta::platform::win32
