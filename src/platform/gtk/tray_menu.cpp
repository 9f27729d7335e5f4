/*
 * Wraps GTK menu widgets in the platform's Menu and MenuItem types. Each object takes a floating
 * reference with g_object_ref_sink and gives it up in its destructor. append() accepts only tray
 * items that are not yet placed anywhere, and keeps them in order so the tray icon can connect
 * their signals later.
 */
#include "platform/gtk/tray_menu.hpp"

#include <algorithm>

#include "platform/gtk/tray_icon.hpp"

namespace brivelta::platform::gtk {

TrayMenuItem::~TrayMenuItem() { g_object_unref(widget_); }

TrayMenu::~TrayMenu() {
    // Destroying detaches the children from the menu; the unref then drops the menu's own sunk
    // reference. Items keep their widgets alive through their own references.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
}

Status TrayMenu::append(std::shared_ptr<MenuItem> item) {
    auto tray_item = std::dynamic_pointer_cast<TrayMenuItem>(item);
    if (!tray_item) return fail("this menu item does not belong to the tray");
    // A second append of the same item would reach the parent check below anyway; this check gives
    // the clearer message.
    if (std::ranges::find(items_, tray_item) != items_.end()) {
        return fail("the menu item `" + tray_item->id() + "` is in the menu already");
    }
    // A GTK widget has only one parent, so an item that is already attached elsewhere cannot be
    // appended here as well.
    if (gtk_widget_get_parent(tray_item->widget()) != nullptr) {
        return fail("the menu item `" + tray_item->id() + "` is in another menu");
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), tray_item->widget());
    gtk_widget_show(tray_item->widget());
    items_.push_back(std::move(tray_item));
    return {};
}

Result<std::shared_ptr<MenuItem>> create_tray_menu_item(std::string id, std::string text, bool enabled) {
    // GTK labels must be UTF-8, so invalid text is rejected here with the item's id instead of
    // reaching GTK.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return fail("the text of menu item `" + id + "` is not UTF-8");
    }
    GtkWidget* widget = gtk_menu_item_new_with_label(text.c_str());
    if (!widget) return fail("cannot create menu item `" + id + "`");
    // Sinking the floating reference makes the item the owner, so the widget survives being
    // removed from a menu or never being added to one.
    g_object_ref_sink(widget);
    gtk_widget_set_sensitive(widget, enabled ? TRUE : FALSE);
    return std::make_shared<TrayMenuItem>(std::move(id), widget);
}

Result<std::shared_ptr<Menu>> create_tray_menu() {
    GtkWidget* menu = gtk_menu_new();
    if (!menu) return fail("cannot create the tray menu");
    g_object_ref_sink(menu);
    return std::make_shared<TrayMenu>(menu);
}

}  // namespace brivelta::platform::gtk
