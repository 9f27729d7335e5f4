/*
 * Connects each web view's content manager to the command router. A page message arrives through
 * the script message handler, is read as text, is tagged with the web view's committed address and
 * window label, and is passed to route_message. Answers go back through a shared ReplyChannel. The
 * channel keeps the WebKit reply and its JS context referenced until its last holder lets go, and
 * sends only on the main thread. Each connection keeps the replies of dropped messages unanswered
 * in a parked list, released when the web view commits a new load or when the bridge is destroyed.
 */
#include "platform/gtk/command_bridge.hpp"

#include "platform/gtk/bridge_key.hpp"
#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/command_router.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/trampoline.hpp"

namespace brivelta::platform::gtk {
namespace {

// One page call's way back. WebKit objects are only touched on the main thread, so an answer
// given on another thread (a service's worker) is carried over to it first.
class ReplyChannel {
public:
    // Takes its own references to the reply and the context, so the channel stays usable after the
    // signal handler returns and while a worker still holds the answer; the destructor gives both
    // back.
    ReplyChannel(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;
    ~ReplyChannel() {
        webkit_script_message_reply_unref(reply_);
        g_object_unref(context_);
    }
    // Wraps the text in a JS string value made in the reply's own context; the local reference to
    // that value is dropped once the reply has been given it.
    void send(const std::string& text) {
        JSCValue* value = jsc_value_new_string(context_, text.c_str());
        webkit_script_message_reply_return_value(reply_, value);
        g_object_unref(value);
    }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

// Heap carrier for an answer posted to the main loop; the posted callback takes ownership of it.
struct PostedAnswer {
    std::shared_ptr<ReplyChannel> channel;
    std::string text;
};

void answer_on_main_thread(std::shared_ptr<ReplyChannel> channel, bool resolved, const Json& value) {
    std::string text = reply_text(resolved, value);
    // On the thread that owns the default main context the answer is sent at once; anywhere else
    // it is posted, because the reply's WebKit objects may only be touched on that thread.
    if (g_main_context_is_owner(g_main_context_default())) {
        channel->send(text);
        return;
    }
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            // The unique_ptr frees the carrier, and with it this copy of the channel reference,
            // when the callback ends.
            std::unique_ptr<PostedAnswer> posted(static_cast<PostedAnswer*>(data));
            guarded([&] { posted->channel->send(posted->text); });
            return G_SOURCE_REMOVE;
        },
        new PostedAnswer{std::move(channel), std::move(text)});
}

}  // namespace

// Per-web-view state whose raw pointer is the user data of both signal handlers, so it must
// outlive them; connections_ owns it until the bridge is destroyed.
struct CommandBridge::Connection {
    CommandBridge* bridge = nullptr;
    std::weak_ptr<GtkWebview> webview;
    WebKitUserContentManager* content = nullptr;
    gulong handler = 0;
    gulong committed = 0;
    // Replies of dropped messages. A reply that is let go unanswered settles the sender's
    // promise (with undefined), so they are held until the document that sent them is gone.
    std::vector<WebKitScriptMessageReply*> parked;

    void release_parked() {
        for (WebKitScriptMessageReply* reply : parked) webkit_script_message_reply_unref(reply);
        parked.clear();
    }
};

Result<std::unique_ptr<CommandBridge>> CommandBridge::create(GtkApp& app) {
    auto key = draw_bridge_key();
    if (!key) return std::unexpected(key.error());
    return std::unique_ptr<CommandBridge>(new CommandBridge(app, std::move(*key)));
}

CommandBridge::CommandBridge(GtkApp& app, std::string key)
    : app_(app), key_(std::move(key)), script_(bridge_script(key_)) {}

CommandBridge::~CommandBridge() {
    // Both handlers are disconnected before the parked replies and the content manager are
    // released, since each handler holds a raw pointer to this Connection.
    for (const auto& connection : connections_) {
        g_signal_handler_disconnect(connection->content, connection->handler);
        // The load-changed handler is disconnected only while the web view still exists; a
        // finalized view no longer has handlers to disconnect.
        if (const auto webview = connection->webview.lock(); webview && connection->committed) {
            g_signal_handler_disconnect(webview->view(), connection->committed);
        }
        connection->release_parked();
        g_object_unref(connection->content);
    }
}

std::vector<std::string> CommandBridge::service_page_scripts() const {
    std::vector<std::string> scripts;
    for (const auto& service : app_.program_services()) {
        for (std::string& script : service->page_scripts()) scripts.push_back(std::move(script));
    }
    return scripts;
}

Status CommandBridge::connect(const std::shared_ptr<GtkWebview>& webview, WebKitUserContentManager* content) {
    const std::string name(bridge_handler_name);
    // Registered with reply and with a null world name, so the handler is in the default script
    // world and the page's message gets a promise that waits for the reply.
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr)) {
        return fail("cannot register the command bridge's message handler");
    }
    auto connection = std::make_unique<Connection>();
    connection->bridge = this;
    connection->webview = webview;
    // The connection's own reference keeps the content manager alive until the destructor unrefs
    // it.
    connection->content = WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content));
    const std::string signal = "script-message-with-reply-received::" + name;
    // The signal detail limits this handler to messages sent to the bridge's handler name.
    connection->handler = g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), connection.get());
    connection->committed = g_signal_connect(
        webview->view(), "load-changed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            // A committed load means the document that sent the parked messages has been replaced,
            // so their replies can be let go without settling a promise a live page still waits
            // on.
            if (event == WEBKIT_LOAD_COMMITTED) static_cast<Connection*>(data)->release_parked();
        }),
        connection.get());
    connections_.push_back(std::move(connection));
    return {};
}

gboolean CommandBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer data) {
    // Returning TRUE for every message means the reply is never settled by WebKit on the handler's
    // behalf; parked replies stay pending by design.
    auto* connection = static_cast<Connection*>(data);
    guarded([&] { connection->bridge->receive(*connection, value, reply); });
    // Handled either way: a dropped message is never answered.
    return TRUE;
}

void CommandBridge::receive(Connection& connection, JSCValue* value, WebKitScriptMessageReply* reply) {
    const auto webview = connection.webview.lock();
    // Parking takes an extra reference to the reply, so the sender's promise stays pending instead
    // of settling with undefined.
    const auto park = [&] { connection.parked.push_back(webkit_script_message_reply_ref(reply)); };
    // A message for a web view that is already gone, or one that is not a string, is not heard at
    // all.
    if (!webview || !jsc_value_is_string(value)) {
        park();
        return;
    }
    char* raw = jsc_value_to_string(value);
    // A failed conversion counts as empty text, which the router then drops as unparsable.
    const std::string text = raw ? raw : "";
    g_free(raw);
    // The sender is judged by the address its web view has committed (the top-level document).
    const char* uri = webkit_web_view_get_uri(webview->view());
    // A web view without a main window is routed with an empty window label.
    const auto window = webview->main_window();
    const std::string window_label = window ? window->label() : std::string();
    // The channel is shared with the sink below, so the reply stays referenced for as long as any
    // copy of the responder lives, on whatever thread.
    auto channel = std::make_shared<ReplyChannel>(reply, jsc_value_get_context(value));
    RouteContext context{key_,
                         uri ? std::string_view(uri) : std::string_view(),
                         window_label,
                         webview,
                         &app_,
                         &app_.command_handler(),
                         [this](std::string_view family) { return app_.service(family); }};
    // The sink may run on a service's worker thread; answer_on_main_thread hands the answer over
    // to the main thread.
    const auto outcome = route_message(text, context, [channel](bool resolved, Json answer) {
        answer_on_main_thread(channel, resolved, answer);
    });
    // Only a dropped message parks its reply; a routed one is always answered, with an error when
    // nobody answers it.
    if (outcome == RouteOutcome::dropped) park();
}

}  // namespace brivelta::platform::gtk
