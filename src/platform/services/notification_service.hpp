#pragma once
// The notification service ("notification") over a backend's notification queue. Its page
// script provides the page's `Notification`.

#include <memory>

#include "platform/desktop.hpp"
#include "platform/services/notification_queue.hpp"

namespace brivelta::platform::services {

// The queue is started when the service is set up.
std::unique_ptr<Service> create_notification_service(NotificationQueueStart start_queue);

}  // namespace brivelta::platform::services
