#pragma once
// The web view of a window on WebKitGTK, as the program sees it (Webview) and as the command
// bridge and the built-in services reach its engine.

#include <webkit2/webkit2.h>

#include <functional>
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
    std::string document() const override { return live_document_ ? live_document_() : std::string(); }
    // Set by the bridge's channel, which knows the view's committed documents (cleared before it goes).
    void set_live_document(std::function<std::string()> live) { live_document_ = std::move(live); }

    WebKitWebView* view() const { return view_; }
    std::shared_ptr<GtkAppWindow> app_window() const { return window_.lock(); }

private:
    std::string label_;
    WebKitWebView* view_;  // one reference of our own
    std::weak_ptr<GtkAppWindow> window_;
    std::function<std::string()> live_document_;
};

}  // namespace brivelta::platform::gtk
