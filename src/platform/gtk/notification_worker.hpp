#pragma once
// The notification service's worker thread: it owns the backend, takes jobs from a queue in
// order, and posts each job's outcome and every backend event to the UI thread. A job still
// in the queue can be withdrawn; one that runs cannot (its call may block for long). A
// failure of the backend (a panic or another exception) is logged and ends the worker, not
// the program: that job and every later one are answered with an error.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/notification_backend.hpp"

namespace brivelta::platform::gtk {

class NotificationWorker {
public:
    // Called on the UI thread.
    using Done = std::function<void(Status)>;
    using EventHandler = std::function<void(NotificationEvent)>;

    struct Job {
        enum class Kind : std::uint8_t { show, close } kind = Kind::show;
        Note note;  // for show; for close only note.id counts
        Done done;
    };

    static Result<std::unique_ptr<NotificationWorker>> start(std::string app_id, BackendFactory factory,
                                                             EventHandler on_event);
    // Stops the thread; one that is stuck in a call is waited for a moment and then let go,
    // so that closing the program never hangs on the notification server.
    ~NotificationWorker();
    NotificationWorker(const NotificationWorker&) = delete;
    NotificationWorker& operator=(const NotificationWorker&) = delete;

    void post(Job job);
    // The show jobs not yet started (all, or those with the ids), taken out of the queue.
    std::vector<Job> withdraw(const std::optional<std::vector<std::int32_t>>& ids);
    // The notes of the show jobs not yet started, in queue order.
    std::vector<Note> queued_notes() const;

    struct Shared;

private:
    explicit NotificationWorker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

// Runs fn on the UI thread (the default main context) after the current event.
void post_to_ui_thread(std::function<void()> fn);

}  // namespace brivelta::platform::gtk
