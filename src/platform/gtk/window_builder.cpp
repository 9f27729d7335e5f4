/*
 * Builds a top-level GTK window and its web view from a WindowSpec. The window's geometry, flags
 * and icon are set first. A content manager then gets the bridge script, the services' page
 * scripts and any page-interface scripts. The web view is created on the shared web context and
 * connected to the bridge. Crash recovery and the navigation policy are attached before the first
 * address loads, and each view gets a CrashWatch that lives as long as its signal connection.
 */
#include "platform/gtk/window_builder.hpp"

#include <optional>
#include <string>

#include "context/page_api_scripts.hpp"
#include "platform/gtk/bridge_channel.hpp"
#include "platform/gtk/download_watch.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/local_scheme.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/gtk/web_policy.hpp"
#include "platform/log_sink.hpp"
#include "platform/os/os.hpp"
#include "platform/web_process_crashes.hpp"

namespace brivelta::platform::gtk {
namespace {

void add_top_frame_script(WebKitUserContentManager* manager, std::string_view source) {
    // The copy supplies the terminating NUL that a string_view may lack.
    const std::string text(source);
    // Injected into the top frame only, at document start, so the scripts run before any script of
    // the page.
    WebKitUserScript* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// Per web view: its recent crashes and the page it started with.
struct CrashWatch {
    // Counts recent crashes so on_crash can choose between reloading, going back to the start page
    // and stopping.
    WebProcessCrashes crashes;
    // The page the view was built with, reloaded after repeated crashes.
    std::string start_address;
};

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data) {
    // The page the window showed comes back; its unsaved page state is lost with the process.
    guarded([&] {
        auto& watch = *static_cast<CrashWatch*>(data);
        switch (watch.crashes.on_crash(WebProcessCrashes::Clock::now())) {
            // A single crash reloads the page that was current.
            case WebProcessCrashes::Answer::reload: webkit_web_view_reload(view); break;
            case WebProcessCrashes::Answer::show_start_page:
                log_line("веб-процесс страницы завершился аварийно " + std::to_string(WebProcessCrashes::kLimit) +
                         " раза за минуту: показана стартовая страница");
                // A page that keeps crashing is replaced by the start address from the window
                // definition.
                webkit_web_view_load_uri(view, watch.start_address.c_str());
                break;
            case WebProcessCrashes::Answer::give_up:
                log_line("веб-процесс завершился аварийно и на стартовой странице: страница больше не загружается");
                break;
        }
    });
}

// Registered as the connection's destroy notify, so the watch is freed when the handler goes with
// the view.
void free_crash_watch(gpointer data, GClosure*) { delete static_cast<CrashWatch*>(data); }

GdkPixbuf* pixbuf_from(const Image& image) {
    const std::size_t expected = std::size_t{image.width} * image.height * 4;
    // A buffer of the wrong size gives no pixbuf instead of an error; for example, a 32x32 icon
    // needs exactly 4096 bytes.
    if (image.width == 0 || image.height == 0 || image.rgba.size() != expected) return nullptr;
    // GBytes copies the pixels, so the pixbuf does not depend on the Image's lifetime.
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                  static_cast<int>(image.height), static_cast<int>(image.width * 4));
    g_bytes_unref(bytes);
    return pixbuf;
}

// Rounds half up for non-negative values: 799.5 gives 800 and 799.4 gives 799.
int pixels(double logical) { return static_cast<int>(logical + 0.5); }

}  // namespace

// Examples: "index.html" gives the origin followed by "/"; "/app/a.html" and "app/a.html" both
// give the origin followed by "/app/a.html".
std::string first_address(const context::WindowPage& page) {
    if (page.kind == context::WindowPage::Kind::address) return page.text;
    const std::string_view path = page.text;
    std::string address(kLocalOrigin);
    address += '/';
    if (path != "index.html") address += path.starts_with('/') ? path.substr(1) : path;
    return address;
}

Result<std::shared_ptr<GtkAppWindow>> build_app_window(GtkApp& app, const context::WindowSpec& spec,
                                                       WebKitWebContext* web_context, BridgeChannel& bridge) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!widget) return fail("cannot create the window " + spec.label);
    GtkWindow* gtk_window = GTK_WINDOW(widget);
    gtk_window_set_title(gtk_window, spec.title.c_str());
    gtk_window_set_default_size(gtk_window, pixels(spec.width), pixels(spec.height));
    GdkGeometry geometry{};
    int hints = 0;
    // An unset minimum side becomes 0, so only the given side limits the size.
    if (spec.minWidth || spec.minHeight) {
        geometry.min_width = spec.minWidth ? pixels(*spec.minWidth) : 0;
        geometry.min_height = spec.minHeight ? pixels(*spec.minHeight) : 0;
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (spec.maxWidth || spec.maxHeight) {
        // An unset maximum side becomes G_MAXSHORT, so it puts no practical limit on that side.
        geometry.max_width = spec.maxWidth ? pixels(*spec.maxWidth) : G_MAXSHORT;
        geometry.max_height = spec.maxHeight ? pixels(*spec.maxHeight) : G_MAXSHORT;
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints != 0) gtk_window_set_geometry_hints(gtk_window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    gtk_window_set_resizable(gtk_window, spec.resizable);
    gtk_window_set_decorated(gtk_window, spec.decorations);
    gtk_window_set_position(gtk_window, spec.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
    // The window moves only when both coordinates are given; a lone x or y is ignored.
    if (spec.x && spec.y) gtk_window_move(gtk_window, pixels(*spec.x), pixels(*spec.y));
    if (spec.maximized) gtk_window_maximize(gtk_window);
    if (spec.fullscreen) gtk_window_fullscreen(gtk_window);
    if (const auto icon = app.default_window_icon()) {
        if (GdkPixbuf* pixbuf = pixbuf_from(*icon)) {
            // The window keeps its own reference to the icon, so this one is dropped right away.
            gtk_window_set_icon(gtk_window, pixbuf);
            g_object_unref(pixbuf);
        }
    }
    auto window = std::make_shared<GtkAppWindow>(spec.label, gtk_window);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Order: the bridge, then the services' own scripts, then the page interface scripts.
    add_top_frame_script(content, bridge.script());
    for (const std::string& script : app.services().page_scripts()) add_top_frame_script(content, script);
    if (app.context().page_api_scripts) {
        for (const std::string_view script : *app.context().page_api_scripts) add_top_frame_script(content, script);
    }
    WebKitWebView* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content, nullptr));
    if (!view) {
        g_object_unref(content);
        return fail("cannot create the web view " + spec.label);
    }
    // The bridge connects with both the web view and the content manager, so it runs before the
    // content reference is dropped.
    auto webview = std::make_shared<GtkWebview>(spec.label, view, window);
    auto connected = bridge.connect(webview, content);
    g_object_unref(content);  // the web view holds it
    if (!connected) return std::unexpected(connected.error());
    // The CrashWatch holds the start address computed here; free_crash_watch deletes it with the
    // connection.
    g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                          new CrashWatch{{}, first_address(spec.url)}, free_crash_watch, GConnectFlags{});
    // The policy must be attached before the first load, so that this navigation is judged and its
    // commit recorded.
    watch_navigation(view);
    gtk_widget_show(GTK_WIDGET(view));
    window->attach(webview);
    // Loading comes last, after the bridge, the crash watch and the navigation policy are in place
    // for the first page.
    webkit_web_view_load_uri(view, first_address(spec.url).c_str());
    return window;
}

}  // namespace brivelta::platform::gtk
