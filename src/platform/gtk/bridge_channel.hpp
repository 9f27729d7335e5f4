#pragma once
// The command bridge's channel on WebKitGTK: one script message handler with reply per web
// view, whose messages go to the toolkit-free bridge with the web view's documents (each
// top-level commit starts a new one), and whose replies are carried back on the main thread.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge/command_bridge.hpp"
#include "platform/gtk/gtk_webview.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::gtk {

// The name of the web view's script message handler that the bridge listens on.
inline constexpr std::string_view kBridgeHandlerName = "brivelta";

// Replies of dropped messages held per document. A page's own calls are never dropped, so
// only a frame that floods the channel with unkeyed messages reaches it.
inline constexpr std::size_t kMaxParkedReplies = 1024;

// WebKit's post call for the bridge script, naming the handler above.
std::string webkit_post_call();

class BridgeChannel {
public:
    // Told (web view label, token) each time a document that held a token is replaced.
    using DocumentEnded = std::function<void(std::string_view webview, std::string_view document)>;

    BridgeChannel(const bridge::CommandBridge& bridge, DocumentEnded document_ended);
    ~BridgeChannel();
    BridgeChannel(const BridgeChannel&) = delete;
    BridgeChannel& operator=(const BridgeChannel&) = delete;

    // The top-frame document-start script that connects a page to the bridge.
    const std::string& script() const { return bridge_.script(); }
    // Registers the handler on the web view's own content manager.
    Status connect(const std::shared_ptr<GtkWebview>& webview, WebKitUserContentManager* content);

private:
    struct Connection;
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer connection);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer connection);
    void receive(Connection& connection, JSCValue* value, WebKitScriptMessageReply* reply);

    const bridge::CommandBridge& bridge_;
    DocumentEnded document_ended_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace brivelta::platform::gtk
