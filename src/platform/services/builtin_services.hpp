#pragma once
// The built-in services every backend brings whole: app, event and path. The window and
// webview services query the toolkit and live in each backend; the notification service
// lives in notification_service.hpp.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop.hpp"

namespace brivelta::platform::services {

std::unique_ptr<Service> create_app_service(AppHandle& app);
std::unique_ptr<Service> create_event_service(AppHandle& app);

// The folders of this user that the desktop names (music, documents, home, the desktop's
// cache, config and data folders, …): the folder for a base-directory name of the path
// service, or nothing when the desktop has no folder of that name.
using UserFolderLookup = std::function<std::optional<Result<std::string>>(std::string_view name)>;

std::unique_ptr<Service> create_path_service(AppHandle& app, UserFolderLookup user_folder);

}  // namespace brivelta::platform::services
