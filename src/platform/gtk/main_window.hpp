#pragma once
// A top-level GTK window with the one web view it holds, as the program sees it (Window) and
// as the built-in window and webview services query it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

class GtkMainWindow;

class GtkWebview final : public Webview {
public:
    GtkWebview(std::string label, WebKitWebView* view, std::weak_ptr<GtkMainWindow> window);
    ~GtkWebview() override;
    std::string label() const override { return label_; }
    std::shared_ptr<Window> window() override;
    Status eval(std::string_view script) override;

    WebKitWebView* view() const { return view_; }
    std::shared_ptr<GtkMainWindow> main_window() const { return window_.lock(); }

private:
    std::string label_;
    WebKitWebView* view_;  // one reference of our own
    std::weak_ptr<GtkMainWindow> window_;
};

class GtkMainWindow final : public Window {
public:
    using CloseHandler = std::function<void(GtkMainWindow&)>;

    GtkMainWindow(std::string label, GtkWindow* window);
    ~GtkMainWindow() override;

    std::string label() const override { return label_; }
    std::vector<std::string> webview_labels() const override;
    Status show() override;
    Status hide() override;
    Status set_focus() override;
    Status minimize() override;

    void attach(std::shared_ptr<GtkWebview> webview);
    void on_close_request(CloseHandler handler) { close_handler_ = std::move(handler); }
    // Hides and destroys the window (only when a close was not prevented, and at exit).
    void destroy();

    GtkWindow* gtk() const { return window_; }
    const std::shared_ptr<GtkWebview>& webview() const { return webview_; }
    bool visible() const;
    bool minimized() const { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }
    bool maximized() const { return (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0; }
    bool fullscreen() const { return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
    bool focused() const;
    int scale() const;

private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

    std::string label_;
    GtkWindow* window_;  // owned: destroyed by destroy() or the destructor
    std::shared_ptr<GtkWebview> webview_;
    CloseHandler close_handler_;
    GdkWindowState state_ = static_cast<GdkWindowState>(0);
};

}  // namespace brivelta::platform::gtk
