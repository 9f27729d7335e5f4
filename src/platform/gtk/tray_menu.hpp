#pragma once
// The tray's menu and items as GTK widgets. The tray icon connects their "activate" signals
// when it is built, since only then is the menu-event handler known.

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

class TrayMenuItem final : public MenuItem {
public:
    TrayMenuItem(std::string id, GtkWidget* widget) : id_(std::move(id)), widget_(widget) {}
    ~TrayMenuItem() override;
    TrayMenuItem(const TrayMenuItem&) = delete;
    TrayMenuItem& operator=(const TrayMenuItem&) = delete;

    std::string id() const override { return id_; }
    GtkWidget* widget() const { return widget_; }

private:
    std::string id_;
    GtkWidget* widget_;  // a reference of our own
};

class TrayMenu final : public Menu {
public:
    explicit TrayMenu(GtkWidget* menu) : menu_(menu) {}
    ~TrayMenu() override;
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    // Only items made by create_tray_menu_item can go into the tray's menu.
    Status append(std::shared_ptr<MenuItem> item) override;

    GtkMenu* gtk() const { return GTK_MENU(menu_); }
    const std::vector<std::shared_ptr<TrayMenuItem>>& items() const { return items_; }

private:
    GtkWidget* menu_;  // a reference of our own
    std::vector<std::shared_ptr<TrayMenuItem>> items_;
};

}  // namespace brivelta::platform::gtk
