// The webview service: the web views by label, their place and size in their window, and the
// engine's inspector (in development builds only).

#include <gtk/gtk.h>

#include "platform/command_arguments.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/gtk_services.hpp"
#include "platform/services/table_service.hpp"

namespace brivelta::platform::gtk {
namespace {

using Args = const ServiceCall&;
using services::TableService;

// An explicit "label" argument picks the view by label, and an unknown label is an error. Without
// a label, the caller's own view is used, matched by pointer among the app's current views, so a
// caller whose view was removed gets an error.
Result<std::shared_ptr<GtkWebview>> target_webview(GtkApp& app, Args call) {
    if (const auto label = CommandArguments(call).text_if_present("label")) {
        for (const auto& view : app.webviews()) {
            if (view->label() == *label) return view;
        }
        return fail("web view not found: " + *label);
    }
    for (const auto& view : app.webviews()) {
        if (call.webview && view.get() == call.webview.get()) return view;
    }
    return fail("the calling web view is gone");
}

// The allocation is the widget's position and size in logical pixels, as GTK last laid it out.
GtkAllocation allocation_of(const GtkWebview& view) {
    GtkAllocation allocation{};
    gtk_widget_get_allocation(GTK_WIDGET(view.view()), &allocation);
    return allocation;
}

// The integer scale between logical and device pixels: 1 on a normal screen, 2 on HiDPI.
int scale_of(const GtkWebview& view) { return gtk_widget_get_scale_factor(GTK_WIDGET(view.view())); }

}  // namespace

std::unique_ptr<Service> create_webview_service(GtkApp& app, bool developer_tools) {
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"get_all_webviews",
         [&app](Args) -> Result<Json> {
             // A view with no window gets a JSON null as window_label.
             Json all = Json::array();
             for (const auto& view : app.webviews()) {
                 const auto window = view->app_window();
                 all.push_back(
                     {{"label", view->label()}, {"window_label", window ? Json(window->label()) : Json(nullptr)}});
             }
             return all;
         }},
        {"webview_position",
         [&app](Args call) -> Result<Json> {
             auto view = target_webview(app, call);
             if (!view) return std::unexpected(view.error());
             const GtkAllocation at = allocation_of(**view);
             const int scale = scale_of(**view);
             // Values are converted to device pixels: a view at x 10 with scale 2 reports 20.
             return Json{{"x", at.x * scale}, {"y", at.y * scale}};
         }},
        {"webview_size",
         [&app](Args call) -> Result<Json> {
             auto view = target_webview(app, call);
             if (!view) return std::unexpected(view.error());
             const GtkAllocation at = allocation_of(**view);
             const int scale = scale_of(**view);
             // For example, an allocation of 800x600 at scale 2 is reported as 1600x1200.
             return Json{{"width", at.width * scale}, {"height", at.height * scale}};
         }},
        {"internal_toggle_devtools",
         [&app, developer_tools](Args call) -> Result<Json> {
             // The inspector reads and changes everything in the page, the site's data included.
             if (!developer_tools) return fail("developer tools are only available in development builds");
             // The build check comes first, so a release build never looks up or changes a view.
             auto view = target_webview(app, call);
             if (!view) return std::unexpected(view.error());
             WebKitWebView* web_view = (*view)->view();
             WebKitSettings* settings = webkit_web_view_get_settings(web_view);
             // Developer extras must be on before the inspector can be shown.
             webkit_settings_set_enable_developer_extras(settings, TRUE);
             WebKitWebInspector* inspector = webkit_web_view_get_inspector(web_view);
             // An inspector that has its own web view is treated as open and is closed; otherwise
             // it is shown.
             if (webkit_web_inspector_get_web_view(inspector)) {
                 webkit_web_inspector_close(inspector);
             } else {
                 webkit_web_inspector_show(inspector);
             }
             return nullptr;
         }},
    };
    // The commands run by name under the "webview" service; the map's transparent comparator
    // allows lookup by string_view.
    return std::make_unique<TableService>("webview", std::move(commands));
}

}  // namespace brivelta::platform::gtk
