/*
 * Keeps the tray's menu items as values. create_tray_menu_item checks the text and converts it to
 * UTF-16 up front. TrayMenu::append accepts only those items, and each one only once.
 */
#include "platform/win32/tray_menu.hpp"

#include <algorithm>

#include "platform/os/utf16_win32.hpp"

namespace brivelta::platform::win32 {
namespace {

// Text counts as valid only when converting it to UTF-16 and back gives the same bytes; a failed
// conversion back counts as invalid.
bool valid_utf8(std::string_view text) {
    const std::wstring wide = utf8_to_utf16(text);
    const auto back = utf16_to_utf8(wide);
    return back && *back == text;
}

}  // namespace

Status TrayMenu::append(std::shared_ptr<MenuItem> item) {
    auto tray_item = std::dynamic_pointer_cast<TrayMenuItem>(item);
    if (!tray_item) return fail("this menu item does not belong to the tray");
    // Duplicates are found by object identity, so two separate items with the same id are both
    // accepted.
    if (std::ranges::find(items_, tray_item) != items_.end()) {
        return fail("the menu item `" + tray_item->id() + "` is in the menu already");
    }
    items_.push_back(std::move(tray_item));
    return {};
}

Result<std::shared_ptr<MenuItem>> create_tray_menu_item(std::string id, std::string text, bool enabled) {
    // A replacement character in the menu would hide a fault of the caller's text.
    if (!valid_utf8(text)) return fail("the text of menu item `" + id + "` is not UTF-8");
    return std::make_shared<TrayMenuItem>(std::move(id), utf8_to_utf16(text), enabled);
}

}  // namespace brivelta::platform::win32
