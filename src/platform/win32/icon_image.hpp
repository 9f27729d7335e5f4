#pragma once
// RGBA pixels as a Windows icon, for the window's title bar and the tray.

#include <windows.h>

#include <optional>
#include <utility>

#include "platform/desktop.hpp"

namespace brivelta::platform::win32 {

// An icon handle that destroys itself.
class OwnedIcon {
public:
    OwnedIcon() = default;
    explicit OwnedIcon(HICON icon) : icon_(icon) {}
    OwnedIcon(OwnedIcon&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
    OwnedIcon& operator=(OwnedIcon&& other) noexcept {
        if (this != &other) {
            reset();
            icon_ = std::exchange(other.icon_, nullptr);
        }
        return *this;
    }
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;
    ~OwnedIcon() { reset(); }

    HICON get() const { return icon_; }
    explicit operator bool() const { return icon_ != nullptr; }

private:
    void reset() {
        if (icon_ != nullptr) ::DestroyIcon(icon_);
        icon_ = nullptr;
    }
    HICON icon_ = nullptr;
};

// Nothing when the image is empty, its pixel count does not match its size, or the system
// cannot make the icon.
std::optional<OwnedIcon> icon_from_image(const Image& image);

}  // namespace brivelta::platform::win32
