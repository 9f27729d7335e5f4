#pragma once
// The notification service on libnotify ("notification"). libnotify blocks on the session
// bus, so every call to it runs on a worker thread of the service; answers come back to the
// UI thread. Its page script provides the page's `Notification`.

#include <memory>

#include "platform/desktop.hpp"
#include "platform/gtk/notification_backend.hpp"

namespace brivelta::platform::gtk {

std::unique_ptr<platform::Service> create_notification_service();

// The same service on another backend (tests).
std::unique_ptr<platform::Service> create_notification_service_with(BackendFactory factory);

// The page script that defines the page's `Notification`.
std::string_view notification_page_script();

}  // namespace brivelta::platform::gtk
