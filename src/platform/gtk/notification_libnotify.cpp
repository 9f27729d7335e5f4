// The notification backend on libnotify. libnotify's calls are synchronous D-Bus calls (a
// server that never answers blocks one for 25 seconds), which is why only the service's
// worker thread comes here. Its bus proxy is made on that thread, so the server's signals
// arrive in the worker's main context.

#include <libnotify/notify.h>

#include <map>

#include "platform/gtk/notification_backend.hpp"

namespace brivelta::platform::gtk {
namespace {

// Keeps one libnotify notification per note id, so a later show() with the same id updates it in
// place and the server's close and action signals can be traced back to that id.
class LibnotifyBackend final : public NotificationBackend {
public:
    LibnotifyBackend(const std::string& app_id, Sink sink) : sink_(std::move(sink)) {
        // A failed notify_init is remembered rather than reported; every show() then fails with a
        // message, and close() finds nothing to close.
        initialised_ = notify_init(app_id.c_str()) == TRUE;
    }

    ~LibnotifyBackend() override {
        // Each notification is forgotten before notify_uninit so no signal handler can reach this
        // backend after it is gone.
        for (auto& [id, shown] : shown_) forget(shown);
        if (initialised_) notify_uninit();
    }

    Status show(const Note& note) override {
        if (!initialised_) return fail("desktop notifications are not available: libnotify did not start");
        NotifyNotification* notification = nullptr;
        if (const auto found = shown_.find(note.id); found != shown_.end()) {
            notification = found->second.notification;
            notify_notification_update(notification, note.title.c_str(), note.body.c_str(),
                                       note.icon ? note.icon->c_str() : nullptr);
            // Old actions are removed before the new list is added, otherwise an update would
            // accumulate the actions of every earlier show.
            notify_notification_clear_actions(notification);
        } else {
            notification = notify_notification_new(note.title.c_str(), note.body.c_str(),
                                                   note.icon ? note.icon->c_str() : nullptr);
            auto& shown = shown_[note.id];
            shown.notification = notification;
            // The Context is heap-owned by the entry and its address is handed to the signal
            // handlers as user data, so it must live exactly as long as the connection.
            shown.context = std::make_unique<Context>(Context{this, note.id});
            shown.closed_handler =
                g_signal_connect(notification, "closed", G_CALLBACK(&LibnotifyBackend::on_closed), shown.context.get());
        }
        Context* context = shown_[note.id].context.get();
        for (const NoteAction& action : note.actions) {
            notify_notification_add_action(notification, action.id.c_str(), action.title.c_str(),
                                           &LibnotifyBackend::on_action, context, nullptr);
        }
        GError* error = nullptr;
        if (!notify_notification_show(notification, &error)) {
            std::string text = std::string("cannot show the notification: ") +
                               (error ? error->message : "the notification server refused it");
            if (error) g_error_free(error);
            // A failed show drops the entry even when the id was shown before, so a retry creates
            // a new notification.
            if (auto found = shown_.find(note.id); found != shown_.end()) {
                forget(found->second);
                shown_.erase(found);
            }
            return fail(std::move(text));
        }
        return {};
    }

    Status close(std::int32_t id) override {
        const auto found = shown_.find(id);
        // An id this backend does not hold counts as already closed.
        if (found == shown_.end()) return {};
        GError* error = nullptr;
        const gboolean closed = notify_notification_close(found->second.notification, &error);
        // The entry is dropped even when the server refuses, so a second close() of the same id
        // succeeds.
        forget(found->second);
        shown_.erase(found);
        if (!closed) {
            std::string text = std::string("cannot close notification ") + std::to_string(id) + ": " +
                               (error ? error->message : "the notification server refused it");
            if (error) g_error_free(error);
            return fail(std::move(text));
        }
        return {};
    }

private:
    struct Context {
        LibnotifyBackend* backend;
        std::int32_t id;
    };
    struct Shown {
        NotifyNotification* notification = nullptr;
        std::unique_ptr<Context> context;
        gulong closed_handler = 0;
    };

    static void forget(Shown& shown) {
        if (!shown.notification) return;
        // Disconnecting before the unref keeps on_closed from firing later with a Context that
        // erasing the entry frees.
        g_signal_handler_disconnect(shown.notification, shown.closed_handler);
        notify_notification_clear_actions(shown.notification);
        g_object_unref(shown.notification);
        shown.notification = nullptr;
    }

    static void on_closed(NotifyNotification*, gpointer data) {
        auto* context = static_cast<Context*>(data);
        // The backend and id are copied out first because erasing the entry destroys the Context
        // that data points to.
        LibnotifyBackend* backend = context->backend;
        const std::int32_t id = context->id;
        if (auto found = backend->shown_.find(id); found != backend->shown_.end()) {
            forget(found->second);
            backend->shown_.erase(found);
        }
        backend->sink_(NotificationEvent{NotificationEvent::Kind::closed, id, {}});
    }

    static void on_action(NotifyNotification*, char* action, gpointer data) {
        auto* context = static_cast<Context*>(data);
        // An action callback without a name is reported with an empty action id.
        context->backend->sink_(NotificationEvent{NotificationEvent::Kind::action, context->id, action ? action : ""});
    }

    Sink sink_;
    bool initialised_ = false;
    std::map<std::int32_t, Shown> shown_;
};

}  // namespace

std::unique_ptr<NotificationBackend> create_libnotify_backend(const std::string& app_id,
                                                              NotificationBackend::Sink sink) {
    return std::make_unique<LibnotifyBackend>(app_id, std::move(sink));
}

}  // namespace brivelta::platform::gtk
