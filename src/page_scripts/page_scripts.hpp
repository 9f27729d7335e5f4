#pragma once
// The scripts the program gives to pages, each a .js file of this folder embedded at build
// time as a constant text (borrowed for the life of the process).

#include <string_view>

namespace brivelta::page_scripts {

// The command bridge's page side, with "@ENGINE_POST@" and "@KEY@" still to be filled in.
extern const std::string_view bridge;
// WebKit's post call for the bridge, with "@HANDLER@" still to be filled in.
extern const std::string_view bridge_post_webkit;
// The page's `Notification`, given by the notification service.
extern const std::string_view notification;
// The page interface scripts that create __SHELL__, in the order pages receive them.
extern const std::string_view shell_api;
extern const std::string_view global_shortcut_api;
extern const std::string_view notification_api;

}  // namespace brivelta::page_scripts
