#pragma once
// The web view of a window on WebKitGTK, as the program sees it (Webview) and as the command
// bridge and the built-in services reach its engine.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

class GtkAppWindow;

class GtkWebview final : public Webview {
public:
    GtkWebview(std::string label, WebKitWebView* view, std::weak_ptr<GtkAppWindow> window);
    ~GtkWebview() override;
    std::string label() const override { return label_; }
    std::shared_ptr<Window> window() override;
    Status eval(std::string_view script) override;

    WebKitWebView* view() const { return view_; }
    std::shared_ptr<GtkAppWindow> app_window() const { return window_.lock(); }

private:
    std::string label_;
    WebKitWebView* view_;  // one reference of our own
    std::weak_ptr<GtkAppWindow> window_;
};

}  // namespace brivelta::platform::gtk
