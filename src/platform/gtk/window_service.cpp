// The window service: what a page may ask about its window (size, position, monitors, scale,
// state, theme, title, pointer) and the few requests it may make (show, focus, maximize).
// Sizes and positions are physical pixels, as the display counts them; scale_factor converts.

#include <gtk/gtk.h>

#include "platform/command_arguments.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/gtk_services.hpp"
#include "platform/services/table_service.hpp"

namespace brivelta::platform::gtk {
namespace {

using Args = const ServiceCall&;
using services::TableService;

// Picks the window a command acts on: an explicit "label" argument wins and must name a window the
// app knows; otherwise it is the window that owns the calling web view. Either miss becomes a
// failure that every command passes on unchanged.
Result<std::shared_ptr<GtkAppWindow>> target_window(GtkApp& app, Args call) {
    if (const auto label = CommandArguments(call).text_if_present("label")) {
        auto window = app.window(*label);
        if (!window) return fail("window not found: " + *label);
        return window;
    }
    // Only a GtkWebview knows its window; any other web view type makes the cast yield null and
    // falls through to the failure.
    if (const auto* view = dynamic_cast<GtkWebview*>(call.webview.get())) {
        if (auto window = view->app_window()) return window;
    }
    return fail("the calling web view has no window");
}

// GTK reports logical pixels and the page gets physical ones: a window of 800 by 600 at scale 2
// answers 1600 by 1200.
Json size_json(int width, int height, int scale) { return Json{{"width", width * scale}, {"height", height * scale}}; }

Json position_json(int x, int y, int scale) { return Json{{"x", x * scale}, {"y", y * scale}}; }

// Describes one monitor: its full geometry and its work area (what panels leave free), both
// converted with that monitor's own scale, and the scale itself.
Json monitor_json(GdkMonitor* monitor) {
    GdkRectangle area{};
    GdkRectangle work{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    // A monitor without a model gets a null name rather than an empty string.
    return Json{
        {"name", model ? Json(model) : Json(nullptr)},
        {"size", size_json(area.width, area.height, scale)},
        {"position", position_json(area.x, area.y, scale)},
        {"work_area",
         {{"size", size_json(work.width, work.height, scale)}, {"position", position_json(work.x, work.y, scale)}}},
        {"scale_factor", scale}};
}

// A window not yet realized has no GdkWindow, so the display's primary monitor stands in; the
// answer can still be null when no monitor is primary.
GdkMonitor* monitor_of(const GtkAppWindow& window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window.gtk()));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window.gtk()));
    return gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                      : gdk_display_get_primary_monitor(display);
}

// The content area's top-left corner on the screen, or the frame's.
Json position_of(const GtkAppWindow& window, bool inner) {
    // Before realization both coordinates stay 0, so a window not yet shown reports the origin.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window.gtk()));
    int x = 0;
    int y = 0;
    if (gdk_window) {
        if (inner) {
            // The origin is the content area's corner on the screen; the frame extents below also
            // take in the decorations around it.
            gdk_window_get_origin(gdk_window, &x, &y);
        } else {
            GdkRectangle frame{};
            gdk_window_get_frame_extents(gdk_window, &frame);
            x = frame.x;
            y = frame.y;
        }
    }
    return position_json(x, y, window.scale());
}

Json size_of(const GtkAppWindow& window, bool inner) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window.gtk()));
    int width = 0;
    int height = 0;
    // Without a GdkWindow there are no frame extents, so the outer size falls back to the inner
    // size.
    if (inner || !gdk_window) {
        gtk_window_get_size(window.gtk(), &width, &height);
    } else {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk_window, &frame);
        width = frame.width;
        height = frame.height;
    }
    return size_json(width, height, window.scale());
}

// Dark when the application asks for the dark variant or the theme's name ends in "-dark"; without
// default settings the answer is light.
bool prefers_dark() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean dark = FALSE;
    gchar* theme = nullptr;
    // g_object_get hands back its own copy of the theme name, which is freed just below.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
    const bool dark_name = theme && g_str_has_suffix(theme, "-dark");
    g_free(theme);
    return dark || dark_name;
}

// A query that only needs the window.
TableService::Command query(GtkApp& app, Json (*answer)(const GtkAppWindow&)) {
    // The app is captured by reference, so the GtkApp must outlive the service and every command
    // taken from it.
    return [&app, answer](Args call) -> Result<Json> {
        auto window = target_window(app, call);
        if (!window) return std::unexpected(window.error());
        return answer(**window);
    };
}

// Names in the shared command table that the desktop cannot answer; each call fails with a text
// naming the command.
TableService::Command mobile_only(std::string command) {
    return [command](Args) -> Result<Json> {
        return fail("the window command " + command + " is only available on mobile platforms");
    };
}

}  // namespace

// TableService dispatches each call of the "window" service by its command name to the matching
// entry of this map.
std::unique_ptr<Service> create_window_service(GtkApp& app) {
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"activity_name", mobile_only("activity_name")},
        {"scene_identifier", mobile_only("scene_identifier")},
        {"title", query(app,
                        [](const GtkAppWindow& w) -> Json {
                            // An untitled window answers an empty string.
                            const char* title = gtk_window_get_title(w.gtk());
                            return title ? title : "";
                        })},
        {"inner_size", query(app, [](const GtkAppWindow& w) { return size_of(w, true); })},
        {"outer_size", query(app, [](const GtkAppWindow& w) { return size_of(w, false); })},
        {"inner_position", query(app, [](const GtkAppWindow& w) { return position_of(w, true); })},
        {"outer_position", query(app, [](const GtkAppWindow& w) { return position_of(w, false); })},
        {"scale_factor", query(app, [](const GtkAppWindow& w) -> Json { return w.scale(); })},
        {"is_visible", query(app, [](const GtkAppWindow& w) -> Json { return w.visible(); })},
        {"is_focused", query(app, [](const GtkAppWindow& w) -> Json { return w.focused(); })},
        {"is_minimized", query(app, [](const GtkAppWindow& w) -> Json { return w.minimized(); })},
        {"is_maximized", query(app, [](const GtkAppWindow& w) -> Json { return w.maximized(); })},
        {"is_fullscreen", query(app, [](const GtkAppWindow& w) -> Json { return w.fullscreen(); })},
        {"is_resizable",
         query(app, [](const GtkAppWindow& w) -> Json { return gtk_window_get_resizable(w.gtk()) != 0; })},
        {"is_decorated",
         query(app, [](const GtkAppWindow& w) -> Json { return gtk_window_get_decorated(w.gtk()) != 0; })},
        {"is_closable",
         query(app, [](const GtkAppWindow& w) -> Json { return gtk_window_get_deletable(w.gtk()) != 0; })},
        {"is_maximizable",
         query(app, [](const GtkAppWindow& w) -> Json { return gtk_window_get_resizable(w.gtk()) != 0; })},
        {"is_minimizable", query(app, [](const GtkAppWindow&) -> Json { return true; })},
        {"is_enabled",
         query(app, [](const GtkAppWindow& w) -> Json { return gtk_widget_get_sensitive(GTK_WIDGET(w.gtk())) != 0; })},
        {"is_always_on_top", query(app,
                                   [](const GtkAppWindow& w) -> Json {
                                       // A window without a GdkWindow counts as not kept on top.
                                       GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.gtk()));
                                       return gdk_window &&
                                              (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ABOVE) != 0;
                                   })},
        {"theme", query(app, [](const GtkAppWindow&) -> Json { return prefers_dark() ? "dark" : "light"; })},
        {"current_monitor", query(app,
                                  [](const GtkAppWindow& w) -> Json {
                                      GdkMonitor* monitor = monitor_of(w);
                                      return monitor ? monitor_json(monitor) : Json(nullptr);
                                  })},
        {"primary_monitor",
         [](Args) -> Result<Json> {
             GdkDisplay* display = gdk_display_get_default();
             GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
             // With no primary monitor the first one answers; with none at all, null.
             if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
                 monitor = gdk_display_get_monitor(display, 0);
             return monitor ? monitor_json(monitor) : Json(nullptr);
         }},
        {"available_monitors",
         [](Args) -> Result<Json> {
             Json all = Json::array();
             GdkDisplay* display = gdk_display_get_default();
             // Without a default display the list is empty.
             const int count = display ? gdk_display_get_n_monitors(display) : 0;
             for (int i = 0; i < count; ++i) all.push_back(monitor_json(gdk_display_get_monitor(display, i)));
             return all;
         }},
        {"monitor_from_point",
         [](Args call) -> Result<Json> {
             const CommandArguments arguments(call);
             // Both coordinates are required; a missing or non-numeric one fails the call with the
             // arguments' own error.
             const auto point_x = arguments.number("x");
             if (!point_x) return std::unexpected(point_x.error());
             const auto point_y = arguments.number("y");
             if (!point_y) return std::unexpected(point_y.error());
             GdkDisplay* display = gdk_display_get_default();
             if (!display) return Json(nullptr);
             // The point is in physical pixels; monitors are laid out in logical ones.
             const double x = *point_x;
             const double y = *point_y;
             for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
                 GdkMonitor* monitor = gdk_display_get_monitor(display, i);
                 GdkRectangle area{};
                 gdk_monitor_get_geometry(monitor, &area);
                 const double scale = gdk_monitor_get_scale_factor(monitor);
                 // Each monitor's rectangle is scaled by its own factor and is half-open: beside a
                 // monitor at x 0 of width 1920 at scale 1, the point x 1920 belongs to the next
                 // one.
                 if (x >= area.x * scale && x < (area.x + area.width) * scale && y >= area.y * scale &&
                     y < (area.y + area.height) * scale) {
                     return monitor_json(monitor);
                 }
             }
             // A point outside every monitor answers null.
             return Json(nullptr);
         }},
        {"cursor_position",
         [](Args) -> Result<Json> {
             GdkDisplay* display = gdk_display_get_default();
             GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
             GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
             if (!pointer) return fail("no pointer device");
             int x = 0;
             int y = 0;
             GdkScreen* screen = nullptr;
             // The pointer position comes in logical screen coordinates; the monitor under it
             // supplies the scale, or 1 when there is none.
             gdk_device_get_position(pointer, &screen, &x, &y);
             GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
             return position_json(x, y, monitor ? gdk_monitor_get_scale_factor(monitor) : 1);
         }},
        {"get_all_windows",
         [&app](Args) -> Result<Json> {
             Json labels = Json::array();
             // Labels come in the order app.windows() yields the windows.
             for (const auto& window : app.windows()) labels.push_back(window->label());
             return labels;
         }},
        {"show",
         [&app](Args call) -> Result<Json> {
             auto window = target_window(app, call);
             if (!window) return std::unexpected(window.error());
             // A failure of show passes through; success answers null.
             if (auto shown = (*window)->show(); !shown) return std::unexpected(shown.error());
             return nullptr;
         }},
        {"set_focus",
         [&app](Args call) -> Result<Json> {
             auto window = target_window(app, call);
             if (!window) return std::unexpected(window.error());
             // A failure to focus passes through; success answers null.
             if (auto focused = (*window)->set_focus(); !focused) return std::unexpected(focused.error());
             return nullptr;
         }},
        {"internal_toggle_maximize",
         [&app](Args call) -> Result<Json> {
             auto window = target_window(app, call);
             if (!window) return std::unexpected(window.error());
             GtkWindow* gtk_window = (*window)->gtk();
             // Only a resizable window can be maximized, as the title bar's button behaves.
             if (!gtk_window_get_resizable(gtk_window)) return nullptr;
             // The current state decides the direction, so each call flips between maximized and
             // restored.
             if ((*window)->maximized()) {
                 gtk_window_unmaximize(gtk_window);
             } else {
                 gtk_window_maximize(gtk_window);
             }
             return nullptr;
         }},
    };
    return std::make_unique<TableService>("window", std::move(commands));
}

}  // namespace brivelta::platform::gtk
