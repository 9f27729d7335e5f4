#include "platform/gtk/gtk_app_window.hpp"

#include <gdk/gdkx.h>
// Xlib defines Status as a macro, which would shadow brivelta::Status below.
#undef Status

#include "platform/gtk/trampoline.hpp"

namespace brivelta::platform::gtk {

GtkAppWindow::GtkAppWindow(std::string label, GtkWindow* window) : label_(std::move(label)), window_(window) {
    g_object_ref_sink(window_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
}

GtkAppWindow::~GtkAppWindow() { destroy(); }

void GtkAppWindow::destroy() {
    if (!window_) return;
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
    window_ = nullptr;
}

std::vector<std::string> GtkAppWindow::webview_labels() const {
    if (!webview_) return {};
    return {webview_->label()};
}

void GtkAppWindow::attach(std::shared_ptr<GtkWebview> webview) {
    webview_ = std::move(webview);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webview_->view()));
}

bool GtkAppWindow::visible() const { return window_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

bool GtkAppWindow::focused() const { return window_ && gtk_window_is_active(window_); }

int GtkAppWindow::scale() const { return window_ ? gtk_widget_get_scale_factor(GTK_WIDGET(window_)) : 1; }

Status GtkAppWindow::show() {
    if (!window_) return fail("the window is gone");
    // A visible window, minimized or not, keeps its state.
    if (!visible()) gtk_widget_show(GTK_WIDGET(window_));
    return {};
}

Status GtkAppWindow::hide() {
    if (!window_) return fail("the window is gone");
    gtk_widget_hide(GTK_WIDGET(window_));
    return {};
}

Status GtkAppWindow::minimize() {
    if (!window_) return fail("the window is gone");
    // Asks the window manager; a window that is hidden comes back to the task bar first.
    if (!visible()) gtk_widget_show(GTK_WIDGET(window_));
    gtk_window_iconify(window_);
    return {};
}

Status GtkAppWindow::set_focus() {
    if (!window_) return fail("the window is gone");
    if (!visible() || minimized() || focused()) return {};
    // A present with the X server's current time counts as a user request, which window
    // managers honour where they refuse a plain focus change from a background program.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    guint32 timestamp = GDK_CURRENT_TIME;
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) timestamp = gdk_x11_get_server_time(gdk_window);
    gtk_window_present_with_time(window_, timestamp);
    return {};
}

gboolean GtkAppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    // The close handler decides and carries out the close itself; GTK's default (destroying
    // the window under our feet) never runs, also not when the handler panics.
    auto* window = static_cast<GtkAppWindow*>(self);
    guarded([&] {
        if (window->close_handler_) window->close_handler_(*window);
    });
    return TRUE;
}

gboolean GtkAppWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    static_cast<GtkAppWindow*>(self)->state_ = event->new_window_state;
    return FALSE;
}

}  // namespace brivelta::platform::gtk
