/*
 * Wraps a WebKit view with its label and a weak link to the window that holds it. The constructor
 * takes its own reference on the view and the destructor drops it; scripts run only while the
 * window still exists.
 */
#include "platform/gtk/gtk_webview.hpp"

#include "platform/gtk/gtk_app_window.hpp"

namespace brivelta::platform::gtk {

GtkWebview::GtkWebview(std::string label, WebKitWebView* view, std::weak_ptr<GtkAppWindow> window)
    : label_(std::move(label)), view_(WEBKIT_WEB_VIEW(g_object_ref(view))), window_(std::move(window)) {}

GtkWebview::~GtkWebview() { g_object_unref(view_); }

std::shared_ptr<Window> GtkWebview::window() { return window_.lock(); }

Status GtkWebview::eval(std::string_view script) {
    if (!window_.lock()) return fail("the web view's window is gone");
    // No cancellable and no callback, so the script's result and any error go unreported. The
    // explicit length lets a string_view that is not NUL-terminated pass.
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return {};
}

}  // namespace brivelta::platform::gtk
