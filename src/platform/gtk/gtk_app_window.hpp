#pragma once
// A top-level GTK window of the application with the one web view it holds, as the program
// sees it (Window) and as the built-in window and webview services query it.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.hpp"
#include "platform/gtk/gtk_webview.hpp"

namespace brivelta::platform::gtk {

class GtkAppWindow final : public Window {
public:
    using CloseHandler = std::function<void(GtkAppWindow&)>;

    GtkAppWindow(std::string label, GtkWindow* window);
    ~GtkAppWindow() override;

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
