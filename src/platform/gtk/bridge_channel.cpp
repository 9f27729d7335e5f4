#include "platform/gtk/bridge_channel.hpp"

#include "page_scripts/page_scripts.hpp"
#include "platform/bridge/bridge_script.hpp"
#include "platform/gtk/trampoline.hpp"

namespace brivelta::platform::gtk {
namespace {

// One page call's way back. WebKit objects are only touched on the main thread, so an answer
// given on another thread (a service's worker) is carried over to it first.
class ReplyChannel {
public:
    ReplyChannel(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;
    ~ReplyChannel() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    void send(const std::string& text) {
        JSCValue* value = jsc_value_new_string(context_, text.c_str());
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

struct PostedAnswer {
    std::shared_ptr<ReplyChannel> channel;
    std::string text;
};

void answer_on_main_thread(std::shared_ptr<ReplyChannel> channel, std::string text) {
    if (g_main_context_is_owner(g_main_context_default())) {
        channel->send(text);
        return;
    }
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            std::unique_ptr<PostedAnswer> posted(static_cast<PostedAnswer*>(data));
            guarded([&] { posted->channel->send(posted->text); });
            return G_SOURCE_REMOVE;
        },
        new PostedAnswer{std::move(channel), std::move(text)});
}

}  // namespace

struct BridgeChannel::Connection {
    BridgeChannel* channel = nullptr;
    std::weak_ptr<GtkWebview> webview;
    WebKitUserContentManager* content = nullptr;
    gulong handler = 0;
    gulong committed = 0;
    // The web view's documents: every message is judged by the one that sent it.
    bridge::DocumentTokens documents = bridge::CommandBridge::documents();
    // Replies of dropped messages. A reply that is let go unanswered settles the sender's
    // promise (with undefined), so they are held until the document that sent them is gone.
    std::vector<WebKitScriptMessageReply*> parked;

    void release_parked() {
        for (WebKitScriptMessageReply* reply : parked) webkit_script_message_reply_unref(reply);
        parked.clear();
    }
};

std::string webkit_post_call() {
    std::string post(page_scripts::bridge_post_webkit);
    bridge::replace_all(post, "@HANDLER@", kBridgeHandlerName);
    return post;
}

BridgeChannel::BridgeChannel(const bridge::CommandBridge& bridge, DocumentEnded document_ended)
    : bridge_(bridge), document_ended_(std::move(document_ended)) {}

BridgeChannel::~BridgeChannel() {
    for (const auto& connection : connections_) {
        g_signal_handler_disconnect(connection->content, connection->handler);
        if (const auto webview = connection->webview.lock()) {
            webview->set_live_document(nullptr);
            if (connection->committed) g_signal_handler_disconnect(webview->view(), connection->committed);
        }
        connection->release_parked();
        g_object_unref(connection->content);
    }
}

Status BridgeChannel::connect(const std::shared_ptr<GtkWebview>& webview, WebKitUserContentManager* content) {
    const std::string name(kBridgeHandlerName);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr)) {
        return fail("cannot register the command bridge's message handler");
    }
    auto connection = std::make_unique<Connection>();
    connection->channel = this;
    connection->webview = webview;
    connection->content = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content));
    const std::string signal = "script-message-with-reply-received::" + name;
    connection->handler = g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), connection.get());
    connection->committed =
        g_signal_connect(webview->view(), "load-changed", G_CALLBACK(on_load_changed), connection.get());
    webview->set_live_document([documents = &connection->documents] { return documents->live(); });
    connections_.push_back(std::move(connection));
    return {};
}

void BridgeChannel::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* connection = static_cast<Connection*>(data);
    guarded([&] {
        // The address is read at the commit, the one moment it names the document that now owns
        // the view; later it may already name a redirect target.
        const char* uri = webkit_web_view_get_uri(view);
        const auto let_go = connection->documents.committed(uri ? uri : "");
        connection->release_parked();
        // What a document no longer kept registered (its listeners) goes with it.
        const auto webview = connection->webview.lock();
        if (let_go && webview && connection->channel->document_ended_) {
            connection->channel->document_ended_(webview->label(), *let_go);
        }
    });
}

gboolean BridgeChannel::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    guarded([&] { connection->channel->receive(*connection, value, reply); });
    // Handled either way: a dropped message is never answered.
    return TRUE;
}

void BridgeChannel::receive(Connection& connection, JSCValue* value, WebKitScriptMessageReply* reply) {
    const auto webview = connection.webview.lock();
    // Beyond the cap a dropped message's reply is let go at once, which settles its promise.
    const auto park = [&] {
        if (connection.parked.size() < kMaxParkedReplies) {
            connection.parked.push_back(webkit_script_message_reply_ref(reply));
        }
    };
    if (!webview || !jsc_value_is_string(value)) {
        park();
        return;
    }
    const std::unique_ptr<char, decltype(&g_free)> raw(jsc_value_to_string(value), g_free);
    const std::string_view text = raw ? std::string_view(raw.get()) : std::string_view();
    // The sender is judged by its document's token, never by the view's address now.
    auto channel = std::make_shared<ReplyChannel>(reply, jsc_value_get_context(value));
    const bridge::PageMessage message{text, &connection.documents, webview};
    const auto outcome = bridge_.receive(
        message, [channel](std::string envelope) { answer_on_main_thread(channel, std::move(envelope)); });
    if (outcome == bridge::RouteOutcome::dropped) park();
}

}  // namespace brivelta::platform::gtk
