/*
 * Binds the program's hot keys as shortcuts of the desktop portal over the session bus and turns
 * the portal's Activated and Deactivated signals into press and release events for the program's
 * handler. Setup first subscribes to both signals, then creates one portal session, binds every
 * hot key to it and checks that the portal reports each one bound. Each portal request waits under
 * its own time limit. The session path filters the incoming signals, and the destructor
 * unsubscribes them and closes the session.
 */
#include "platform/gtk/hotkey_portal_service.hpp"

#include <gio/gio.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/gtk/portal_request.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/portal_shortcuts.hpp"

namespace brivelta::platform::gtk {
namespace {

constexpr const char* shortcuts_interface = "org.freedesktop.portal.GlobalShortcuts";
// Creating a session needs no one; a bind may show the user a dialog of the desktop first.
constexpr std::chrono::seconds session_limit{30};
// Ten times the session limit, because a bind may wait on the user's answer to a dialog.
constexpr std::chrono::seconds bind_limit{300};

// The session bus, when the session has one: without an address GLib would launch a bus of
// its own, which would outlive the program and hold no portal anyway.
GDBusConnection* existing_session_bus() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    // The error_code overload of exists does not throw; a failed check counts as no socket.
    std::error_code ignored;
    // A bus counts as present when DBUS_SESSION_BUS_ADDRESS is non-empty or XDG_RUNTIME_DIR holds
    // an entry named bus; with neither, no connection is attempted.
    if ((address == nullptr || *address == '\0') &&
        (runtime == nullptr || !std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored))) {
        return nullptr;
    }
    // Errors are discarded, so a failed connection is just nullptr; a connection that is returned
    // carries a reference that the caller releases with g_object_unref.
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

// In the portal's Request responses, 1 means the user cancelled. Any other nonzero code is
// reported with its number; for example, 2 gives "... (response 2)".
std::string refusal_text(unsigned int code) {
    if (code == 1) return "the hot keys were declined in the desktop's dialog";
    return "the desktop portal refused to bind the hot keys (response " + std::to_string(code) + ")";
}

class PortalHotKeyService final : public Service {
public:
    PortalHotKeyService(std::vector<HotKey> hot_keys, HotKeyHandler handler)
        : hot_keys_(std::move(hot_keys)), handler_(std::move(handler)) {}

    // Nothing is held when setup never got a bus. The signals are unsubscribed first, so no
    // callback reaches this object while it is being torn down.
    ~PortalHotKeyService() override {
        if (!bus_) return;
        for (guint subscription : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_, subscription);
        if (!session_.empty()) {
            // The portal also ends the session when the program leaves the bus; closing it here
            // frees the shortcuts at once.
            g_dbus_connection_call(bus_, portal_bus_name, session_.c_str(), "org.freedesktop.portal.Session", "Close",
                                   nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
            // The Close call has no reply callback; flushing sends it out before the last
            // reference to the connection is dropped.
            g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
        }
        g_object_unref(bus_);
    }

    std::string_view name() const override { return "global-shortcut"; }

    // Returns at once once a session exists.
    Status setup(AppHandle& app) override {
        if (!session_.empty()) return {};
        bus_ = existing_session_bus();
        if (!bus_) return fail("global hot keys through the desktop portal need a session bus, and there is none");
        // Not owned; the handler receives it with every event.
        app_ = &app;
        // On the UI thread's context, before the session exists: no activation is missed.
        for (const char* signal_name : {"Activated", "Deactivated"}) {
            subscriptions_.push_back(g_dbus_connection_signal_subscribe(
                bus_, portal_bus_name, shortcuts_interface, signal_name, portal_object_path, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE, &PortalHotKeyService::on_signal, this, nullptr));
        }
        // The session path is stored before the bind, so a bind that fails still leaves a session
        // for the destructor to close.
        auto session = create_session();
        if (!session) return std::unexpected(session.error());
        session_ = *session;
        if (auto bound = bind(); !bound) return bound;
        return {};
    }

    bool handle(ServiceCall&) override { return false; }

private:
    // The request token goes to the portal and also to call_portal_request, which waits up to
    // session_limit for the answer. The session token is generated separately and not kept,
    // because the portal's reply names the session.
    Result<std::string> create_session() {
        const std::string token = portal_token("request");
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "session_handle_token",
                              g_variant_new_string(portal_token("session").c_str()));
        auto response = call_portal_request(bus_, shortcuts_interface, "CreateSession",
                                            g_variant_new("(a{sv})", &options), token, session_limit);
        if (!response) return fail("cannot create a global-shortcuts session: " + response.error().text);
        if (response->code != 0) {
            return fail("the desktop portal refused a global-shortcuts session (response " +
                        std::to_string(response->code) + ")");
        }
        // Accepts the handle either as a string or as an object path. It points into
        // response->results and is copied into a std::string before the response goes.
        const char* handle = nullptr;
        if (!g_variant_lookup(response->results.get(), "session_handle", "&s", &handle) &&
            !g_variant_lookup(response->results.get(), "session_handle", "&o", &handle)) {
            return fail("the desktop portal created a global-shortcuts session without naming it");
        }
        return std::string(handle);
    }

    // Each hot key becomes an (id, details) entry with its description and, only when non-empty,
    // its preferred trigger. The empty string in the call is the parent-window identifier, so no
    // window is named.
    Status bind() {
        const std::string token = portal_token("request");
        GVariantBuilder shortcuts;
        g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
        for (const HotKey& hot_key : hot_keys_) {
            const PortalShortcut shortcut = portal_shortcut(hot_key);
            GVariantBuilder details;
            g_variant_builder_init(&details, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&details, "{sv}", "description", g_variant_new_string(shortcut.description.c_str()));
            if (!shortcut.preferred_trigger.empty()) {
                g_variant_builder_add(&details, "{sv}", "preferred_trigger",
                                      g_variant_new_string(shortcut.preferred_trigger.c_str()));
            }
            g_variant_builder_add(&shortcuts, "(sa{sv})", shortcut.id.c_str(), &details);
        }
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        auto response = call_portal_request(
            bus_, shortcuts_interface, "BindShortcuts",
            g_variant_new("(oa(sa{sv})sa{sv})", session_.c_str(), &shortcuts, "", &options), token, bind_limit);
        if (!response) return fail("cannot bind the hot keys: " + response.error().text);
        if (response->code != 0) return fail(refusal_text(response->code));
        // Even a successful response must name every hot key among the bound shortcuts.
        return check_bound(response->results.get());
    }

    // Every hot key must be among the shortcuts the portal reports bound; one left out works as
    // little as a key that another program holds.
    Status check_bound(GVariant* results) {
        // For example, with hot keys a and b and a reply that lists only a, the check fails and
        // names b.
        GVariant* bound = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
        if (!bound) return {};  // the portal names none; it has taken them as asked
        std::set<std::string> ids;
        GVariantIter iter;
        g_variant_iter_init(&iter, bound);
        const char* id = nullptr;
        GVariant* details = nullptr;
        // "&s" borrows the id from bound, and "@a{sv}" hands over a new reference to details,
        // which is released on each pass. The ids are copied into the set before bound is
        // released.
        while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &details)) {
            ids.insert(id);
            g_variant_unref(details);
        }
        g_variant_unref(bound);
        for (const HotKey& hot_key : hot_keys_) {
            if (!ids.contains(portal_shortcut(hot_key).id)) {
                return fail("the desktop portal did not bind the hot key " + to_string(hot_key));
            }
        }
        return {};
    }

    // Only parameters shaped as (session handle, shortcut id, timestamp, options) are read;
    // anything else is ignored.
    static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal_name,
                          GVariant* parameters, gpointer self) {
        auto& service = *static_cast<PortalHotKeyService*>(self);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})"))) return;
        const char* session = nullptr;
        const char* id = nullptr;
        g_variant_get_child(parameters, 0, "&o", &session);
        g_variant_get_child(parameters, 1, "&s", &id);
        // Signals of another program's session are not ours to act on.
        if (service.session_.empty() || service.session_ != session) return;
        // A shortcut id that matches none of this service's hot keys is dropped.
        const auto hot_key = hot_key_of_shortcut(service.hot_keys_, id);
        if (!hot_key || !service.handler_ || !service.app_) return;
        const HotKeyEvent event{
            hot_key->id, g_strcmp0(signal_name, "Activated") == 0 ? HotKeyState::pressed : HotKeyState::released};
        // The handler runs through guarded, as in the other GLib callbacks of this backend.
        guarded([&] { service.handler_(*service.app_, *hot_key, event); });
    }

    std::vector<HotKey> hot_keys_;
    HotKeyHandler handler_;
    AppHandle* app_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    // The subscription ids returned for Activated and Deactivated, released in the destructor.
    std::vector<guint> subscriptions_;
    // Empty until the portal has created the session; while empty, every signal is ignored.
    std::string session_;
};

}  // namespace

// Asks for the interface's version property synchronously, with a 10000 ms (ten-second) timeout.
// Any error, such as a missing portal or interface, is cleared and gives false. The bus reference
// is released before the reply is examined.
bool portal_offers_global_shortcuts() {
    GDBusConnection* bus = existing_session_bus();
    if (!bus) return false;
    GError* error = nullptr;
    // The frontend serves the interface only when a backend of this desktop implements it.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, portal_bus_name, portal_object_path, "org.freedesktop.DBus.Properties", "Get",
                                    g_variant_new("(ss)", shortcuts_interface, "version"), G_VARIANT_TYPE("(v)"),
                                    G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// The setup sequence and its failures are those of PortalHotKeyService.
std::unique_ptr<Service> create_portal_hot_key_service(std::vector<HotKey> hot_keys, HotKeyHandler handler) {
    return std::make_unique<PortalHotKeyService>(std::move(hot_keys), std::move(handler));
}

}  // namespace brivelta::platform::gtk
