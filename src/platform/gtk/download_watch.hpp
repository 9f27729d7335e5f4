#pragma once
// Downloads of the web context's views: the download policy (context/download_policy.hpp)
// decides, an accepted file goes under a fresh name into the user's download folder, and
// every outcome is logged.

#include <webkit2/webkit2.h>

namespace brivelta::platform::gtk {

void watch_downloads(WebKitWebContext* web_context);

}  // namespace brivelta::platform::gtk
