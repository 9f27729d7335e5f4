#pragma once
// The notification service's queue on GTK: a worker thread with a GLib main context of its own
// (libnotify's bus proxy lives there) owns the backend, takes jobs in order, and posts each
// job's outcome and every backend event to the UI thread. A job still in the queue can be
// withdrawn; one that runs cannot (its call may block for long).
// A failure of the backend (a panic or another exception) is logged and ends the worker, not
// the program: that job and every later one are answered with an error.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.hpp"
#include "platform/gtk/notification_backend.hpp"

namespace brivelta::platform::gtk {

class NotificationWorker final : public services::NotificationQueue {
public:
    static Result<std::unique_ptr<NotificationWorker>> start(std::string app_id, BackendFactory factory,
                                                             EventHandler on_event);
    // Stops the thread; one that is stuck in a call is waited for a moment and then let go,
    // so that closing the program never hangs on the notification server.
    ~NotificationWorker() override;
    NotificationWorker(const NotificationWorker&) = delete;
    NotificationWorker& operator=(const NotificationWorker&) = delete;

    void post(Job job) override;
    std::vector<Job> withdraw(const std::optional<std::vector<std::int32_t>>& ids) override;
    std::vector<Note> queued_notes() const override;

    struct Shared;

private:
    explicit NotificationWorker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

// Runs fn on the UI thread (the default main context) after the current event.
void post_to_ui_thread(std::function<void()> fn);

// The notification service over workers that run backends of the factory.
std::unique_ptr<Service> create_notification_service(BackendFactory factory);

}  // namespace brivelta::platform::gtk
