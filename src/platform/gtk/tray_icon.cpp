// The tray icon as a StatusNotifierItem. The indicator library registers the item with the
// tray host's watcher, registers it again whenever a watcher appears later, and falls back to
// an XEmbed icon where there is none. The menu goes over the bus as a dbusmenu. The item
// offers no Activate method, so a host opens the menu on the left button as on the right.

#include "platform/gtk/tray_icon.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <vector>

#include "context/app_context.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/gtk/tray_icon_file.hpp"
#include "platform/gtk/tray_menu.hpp"
#include "platform/gtk/tray_xembed_host.hpp"

namespace brivelta::platform::gtk {
namespace {

class IndicatorTrayIcon final : public TrayIcon {
public:
    IndicatorTrayIcon(AppHandle& app, std::shared_ptr<TrayMenu> menu, MenuEventHandler handler,
                      std::unique_ptr<TrayIconFile> icon_file)
        : app_(app), menu_(std::move(menu)), handler_(std::move(handler)), icon_file_(std::move(icon_file)) {}

    ~IndicatorTrayIcon() override {
        for (const auto& connection : connections_) {
            g_signal_handler_disconnect(connection->widget, connection->handler_id);
        }
        if (indicator_) {
            app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
            g_object_unref(indicator_);
        }
        // The menu and the icon file go after the indicator that shows them.
    }

    bool shown() const override {
        if (!indicator_) return false;
        // The library's own record of a watcher that took the item; it falls back to an
        // XEmbed icon otherwise.
        gboolean connected = FALSE;
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(indicator_), "connected")) {
            g_object_get(indicator_, "connected", &connected, nullptr);
        }
        return connected || xembed_tray_present(gdk_display_get_default());
    }

    Status build(const std::string& id, const std::optional<std::string>& title) {
        const char* icon_name = icon_file_ ? icon_file_->icon_name().c_str() : "";
        if (icon_file_) {
            // Without a tray host the indicator falls back to a status icon and scans the icon
            // theme's search path for its icon folder, reading past the end of that list when the
            // folder is not in it (seen as a crash under AddressSanitizer). With the folder in
            // the list the scan stops at it.
            gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icon_file_->folder().c_str());
            indicator_ = app_indicator_new_with_path(id.c_str(), icon_name, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                     icon_file_->folder().c_str());
        } else {
            indicator_ = app_indicator_new(id.c_str(), icon_name, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
        }
        if (!indicator_) return fail("cannot create the tray icon");
        if (title) app_indicator_set_title(indicator_, title->c_str());
        for (const auto& item : menu_->items()) connect(*item);
        gtk_widget_show_all(GTK_WIDGET(menu_->gtk()));
        app_indicator_set_menu(indicator_, menu_->gtk());
        app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
        return {};
    }

private:
    struct Connection {
        IndicatorTrayIcon* tray;
        std::string item_id;
        GtkWidget* widget;
        gulong handler_id = 0;
    };

    void connect(const TrayMenuItem& item) {
        auto connection = std::make_unique<Connection>(Connection{this, item.id(), item.widget()});
        connection->handler_id =
            g_signal_connect(item.widget(), "activate", G_CALLBACK(&IndicatorTrayIcon::on_activate), connection.get());
        connections_.push_back(std::move(connection));
    }

    static void on_activate(GtkMenuItem*, gpointer data) {
        auto* connection = static_cast<Connection*>(data);
        guarded([&] {
            // A copy: the handler may end the program, and with it this icon.
            const std::string id = connection->item_id;
            auto& tray = *connection->tray;
            if (tray.handler_) tray.handler_(tray.app_, id);
        });
    }

    AppHandle& app_;
    std::shared_ptr<TrayMenu> menu_;
    MenuEventHandler handler_;
    std::unique_ptr<TrayIconFile> icon_file_;
    AppIndicator* indicator_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace

TrayIcon::~TrayIcon() = default;

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TraySpec spec, AppHandle& app) {
    std::shared_ptr<TrayMenu> menu;
    if (spec.menu) {
        menu = std::dynamic_pointer_cast<TrayMenu>(spec.menu);
        if (!menu) return fail("the tray's menu was not made by create_tray_menu");
    } else {
        auto empty = create_tray_menu();
        if (!empty) return std::unexpected(empty.error());
        menu = std::static_pointer_cast<TrayMenu>(*empty);
    }
    // An image that cannot be written leaves the icon without an image, as an image that
    // does not convert would; the tray itself still comes up.
    std::unique_ptr<TrayIconFile> icon_file;
    if (spec.icon) {
        auto written = TrayIconFile::write(*spec.icon, tray_icon_base_folder(), "tray-icon");
        if (written) icon_file = std::move(*written);
    }
    // No tooltip: the indicator has none to set.
    auto tray =
        std::make_unique<IndicatorTrayIcon>(app, std::move(menu), std::move(spec.on_menu_event), std::move(icon_file));
    const std::string& identifier = app.context().config.identifier;
    if (auto status = tray->build(identifier.empty() ? std::string("brivelta-desktop") : identifier, spec.title);
        !status) {
        return std::unexpected(status.error());
    }
    return std::unique_ptr<TrayIcon>(std::move(tray));
}

}  // namespace brivelta::platform::gtk
