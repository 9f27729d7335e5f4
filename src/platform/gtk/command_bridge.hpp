#pragma once
// The command bridge on WebKitGTK: one script message handler with reply per web view, the
// per-run key in the top-frame bridge script, answers carried back on the main thread.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/main_window.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::gtk {

class GtkApp;

class CommandBridge {
public:
    static Result<std::unique_ptr<CommandBridge>> create(GtkApp& app);
    ~CommandBridge();

    const std::string& script() const { return script_; }
    // The page scripts of the program's services, in the order the services were added.
    std::vector<std::string> service_page_scripts() const;
    // Registers the handler on the web view's own content manager.
    Status connect(const std::shared_ptr<GtkWebview>& webview, WebKitUserContentManager* content);

private:
    struct Connection;
    CommandBridge(GtkApp& app, std::string key);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer connection);
    void receive(Connection& connection, JSCValue* value, WebKitScriptMessageReply* reply);

    GtkApp& app_;
    std::string key_;
    std::string script_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace brivelta::platform::gtk
