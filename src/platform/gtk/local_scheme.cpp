/*
 * Answers requests to the local scheme in-process: each request's URI is handed to the context's
 * asset server, and the asset it returns is wrapped in a WebKit response carrying its status and
 * content type, or the request fails as not found.
 */
#include "platform/gtk/local_scheme.hpp"

#include "context/local_origin.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/trampoline.hpp"

namespace brivelta::platform::gtk {
namespace {

void answer(WebKitURISchemeRequest* request, GtkApp& app) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // A request without a URI is looked up as the empty string, not skipped.
    auto response = context::serve_local_request(*app.context().assets, uri ? uri : "");
    if (!response) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const auto length = static_cast<gint64>(response->body.size());
    // g_bytes_new copies the body, and the stream keeps its own reference, so both local
    // references can be dropped straight away.
    GBytes* bytes = g_bytes_new(response->body.data(), response->body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response->status), nullptr);
    // A local string gives the setter a NUL-terminated copy of the content type.
    const std::string content_type(response->content_type);
    webkit_uri_scheme_response_set_content_type(answer, content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
}

}  // namespace

void register_local_scheme(WebKitWebContext* web_context, GtkApp& app) {
    // The app is passed as user data without a destroy notify, so it must outlive every request
    // this web context can still send to the scheme.
    webkit_web_context_register_uri_scheme(
        web_context, std::string(context::kShellScheme).c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) {
            guarded([&] { answer(request, *static_cast<GtkApp*>(data)); });
        },
        &app, nullptr);
}

}  // namespace brivelta::platform::gtk
