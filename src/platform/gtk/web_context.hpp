#pragma once
// The one web context of the application's web views: a persistent profile and the local
// origin's scheme.

#include <webkit2/webkit2.h>

#include "platform/result.hpp"

namespace brivelta::platform::gtk {

class GtkApp;

// A new reference: the profile under the local data folder, the cache under the cache folder;
// a profile kept in memory for the run (and a log line) when those cannot be made.
Result<WebKitWebContext*> create_web_context(GtkApp& app);

}  // namespace brivelta::platform::gtk
