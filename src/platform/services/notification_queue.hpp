#pragma once
// What the notification service needs of a backend: a queue of jobs for the desktop's
// notification server, run in order away from the UI thread (a server call may block for
// long), with each job's outcome and every event of the server (a notification closed, an
// action chosen) handed back on the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/notification_note.hpp"

namespace brivelta::platform::services {

struct NotificationEvent {
    enum class Kind : std::uint8_t { closed, action } kind = Kind::closed;
    std::int32_t id = 0;
    std::string action_id;  // for an action
};

class NotificationQueue {
public:
    // Both run on the UI thread.
    using Done = std::function<void(Status)>;
    using EventHandler = std::function<void(NotificationEvent)>;

    struct Job {
        enum class Kind : std::uint8_t { show, close } kind = Kind::show;
        Note note;  // for show; for close only note.id counts
        Done done;
    };

    virtual ~NotificationQueue() = default;
    virtual void post(Job job) = 0;
    // The show jobs not yet started (all, or those with the ids), taken out of the queue.
    virtual std::vector<Job> withdraw(const std::optional<std::vector<std::int32_t>>& ids) = 0;
    // The notes of the show jobs not yet started, in queue order.
    virtual std::vector<Note> queued_notes() const = 0;
};

// Starts a backend's queue, with the application id the server files notifications under.
using NotificationQueueStart = std::function<Result<std::unique_ptr<NotificationQueue>>(
    std::string app_id, NotificationQueue::EventHandler on_event)>;

}  // namespace brivelta::platform::services
