#pragma once
// The tray's menu and items as values: the tray icon turns them into a popup menu when it is
// built, since only then is the menu-event handler known.

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::win32 {

class TrayMenuItem final : public MenuItem {
public:
    TrayMenuItem(std::string id, std::wstring text, bool enabled)
        : id_(std::move(id)), text_(std::move(text)), enabled_(enabled) {}
    std::string id() const override { return id_; }
    const std::wstring& text() const { return text_; }
    bool enabled() const { return enabled_; }

private:
    std::string id_;
    std::wstring text_;
    bool enabled_;
};

class TrayMenu final : public Menu {
public:
    // Only items made by create_tray_menu_item, each once.
    Status append(std::shared_ptr<MenuItem> item) override;
    const std::vector<std::shared_ptr<TrayMenuItem>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<TrayMenuItem>> items_;
};

// Fails for a text that is not UTF-8.
Result<std::shared_ptr<MenuItem>> create_tray_menu_item(std::string id, std::string text, bool enabled);

}  // namespace brivelta::platform::win32
