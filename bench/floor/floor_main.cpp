// The floor of the side-by-side benchmark: the bare engine with nothing of the program's around
// it. One window, one web view, one script message handler with reply that answers a constant,
// and the same start page with its logo, served from the same kind of custom scheme. Whatever
// the program spends above this is the cost of its own bridge and start-up.
//
//   FLOOR_PAGE=path/to/index.html brivelta-bench-floor
//
// The page's `__SHELL__.core.invoke` is the thinnest wrapper over the handler, so benchmark
// scripts written against the program run here unchanged.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "context/local_origin.hpp"

namespace {

constexpr const char* kInvokeShim = R"js((function () {
  const channel = window.webkit.messageHandlers.floor;
  window.__SHELL__ = { core: { invoke: (cmd, args) =>
    channel.postMessage(JSON.stringify({ cmd, args: args === undefined ? {} : args })) } };
})();)js";

std::string g_page;
std::string g_folder;  // the page's folder: what the page loads besides itself (its logo)

// The start page at the root, and the files beside it by name (its logo) with the types the
// program gives its embedded ones, so the page does the same work in both.
void serve_page(WebKitURISchemeRequest* request, gpointer) {
    const char* requested = webkit_uri_scheme_request_get_path(request);
    std::string name = requested && *requested == '/' ? std::string(requested + 1) : std::string();
    if (name.empty()) name = "index.html";
    GBytes* body = nullptr;
    if (name == "index.html") {
        body = g_bytes_new_static(g_page.data(), g_page.size());
    } else if (name.find('/') == std::string::npos && name != "..") {
        gchar* file = g_build_filename(g_folder.c_str(), name.c_str(), nullptr);
        gchar* contents = nullptr;
        gsize length = 0;
        if (g_file_get_contents(file, &contents, &length, nullptr)) body = g_bytes_new_take(contents, length);
        g_free(file);
    }
    if (body == nullptr) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const std::string type(brivelta::context::content_type_for(name));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)), type.c_str());
    g_object_unref(stream);
    g_bytes_unref(body);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), "0.1.0");
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const char* page_path = std::getenv("FLOOR_PAGE");
    gchar* contents = nullptr;
    gsize length = 0;
    if (page_path == nullptr || !g_file_get_contents(page_path, &contents, &length, nullptr)) {
        std::fprintf(stderr, "floor: FLOOR_PAGE must name the start page to serve\n");
        return 2;
    }
    g_page.assign(contents, length);
    g_free(contents);
    gchar* folder = g_path_get_dirname(page_path);
    g_folder = folder;
    g_free(folder);

    gtk_init(&argc, &argv);
    WebKitWebContext* web_context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(web_context, "shell", serve_page, nullptr, nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::floor", G_CALLBACK(on_message), nullptr);
    WebKitUserScript* shim = webkit_user_script_new(kInvokeShim, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, shim);
    webkit_user_script_unref(shim);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "shell://localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
