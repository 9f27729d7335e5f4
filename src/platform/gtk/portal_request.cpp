#include "platform/gtk/portal_request.hpp"

#include <atomic>
#include <unistd.h>

namespace brivelta::platform::gtk {
namespace {

// The portal names a request /org/freedesktop/portal/desktop/request/SENDER/TOKEN, SENDER being
// the caller's unique bus name without its colon and with its dots made underscores.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
    if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return std::string(portal_object_path) + "/request/" + sender + "/" + token;
}

struct Waiter {
    bool answered = false;
    bool timed_out = false;
    PortalResponse response;
};

void on_response(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                 gpointer data) {
    auto* waiter = static_cast<Waiter*>(data);
    if (waiter->answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    guint32 code = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &results);
    waiter->response.code = code;
    waiter->response.results.reset(results);
    waiter->answered = true;
}

std::string error_text(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

std::string portal_token(std::string_view what) {
    static std::atomic<unsigned> counter{0};
    return "brivelta_" + std::string(what) + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

Result<PortalResponse> call_portal_request(GDBusConnection* bus, const char* interface, const char* method,
                                           GVariant* args, const std::string& token, std::chrono::seconds limit) {
    // A context of our own: the Response is dispatched here, and nothing else of the program runs
    // while start-up waits for it.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    Waiter waiter;
    const std::string expected = request_path(bus, token);
    // Subscribed before the call, so that a Response sent at once is not missed.
    guint subscription = g_dbus_connection_signal_subscribe(bus, portal_bus_name, "org.freedesktop.portal.Request",
                                                            "Response", expected.c_str(), nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, on_response, &waiter, nullptr);
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, portal_bus_name, portal_object_path, interface, method, args,
                                    G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
    std::string failure;
    if (!reply) {
        failure = std::string(method) + " failed: " + error_text(error);
    } else {
        const char* handle = nullptr;
        g_variant_get(reply, "(&o)", &handle);
        if (expected != handle) {
            // A portal older than handle tokens names the request itself.
            g_dbus_connection_signal_unsubscribe(bus, subscription);
            subscription = g_dbus_connection_signal_subscribe(bus, portal_bus_name, "org.freedesktop.portal.Request",
                                                              "Response", handle, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                              on_response, &waiter, nullptr);
        }
        g_variant_unref(reply);
        GSource* timeout = g_timeout_source_new_seconds(static_cast<guint>(limit.count()));
        g_source_set_callback(
            timeout,
            [](gpointer data) -> gboolean {
                static_cast<Waiter*>(data)->timed_out = true;
                return G_SOURCE_REMOVE;
            },
            &waiter, nullptr);
        g_source_attach(timeout, context);
        while (!waiter.answered && !waiter.timed_out) g_main_context_iteration(context, TRUE);
        g_source_destroy(timeout);
        g_source_unref(timeout);
        if (!waiter.answered) {
            failure = "the desktop portal did not answer " + std::string(method) + " within " +
                      std::to_string(limit.count()) + " s";
        }
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    // Let the subscription's clean-up run in its own context before that context goes; no
    // callback runs any more once unsubscribed, so the waiter on the stack is safe.
    while (g_main_context_pending(context)) g_main_context_iteration(context, FALSE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (!failure.empty()) return fail(std::move(failure));
    return std::move(waiter.response);
}

}  // namespace brivelta::platform::gtk
