#pragma once
// What the notification service needs of the desktop's notification server. Every call of a
// backend blocks (on the session bus) and happens on the service's worker thread only; the
// backend reports what the server tells it later (a notification closed, an action chosen)
// through its sink, on that same thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/services/notification_queue.hpp"

namespace brivelta::platform::gtk {

using services::Note;
using services::NoteAction;
using services::NotificationEvent;

class NotificationBackend {
public:
    using Sink = std::function<void(NotificationEvent)>;
    virtual ~NotificationBackend() = default;
    // Shows the note, or replaces the one shown under its id.
    virtual Status show(const Note& note) = 0;
    // Closes a note shown before; a note the server no longer shows is no error.
    virtual Status close(std::int32_t id) = 0;
};

// Made on the worker thread, with the application id the server files notifications under.
using BackendFactory =
    std::function<std::unique_ptr<NotificationBackend>(const std::string& app_id, NotificationBackend::Sink sink)>;

// The backend on libnotify.
std::unique_ptr<NotificationBackend> create_libnotify_backend(const std::string& app_id,
                                                              NotificationBackend::Sink sink);

}  // namespace brivelta::platform::gtk
