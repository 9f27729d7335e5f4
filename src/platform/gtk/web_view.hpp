#pragma once
// The web side of a window: one web context with a persistent profile and the local origin's
// scheme, and per window a web view with its own content manager, page scripts and bridge.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "context/app_context.hpp"
#include "platform/gtk/main_window.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::gtk {

class GtkApp;
class CommandBridge;

// The origin the embedded assets are served from; its pages count as local for admission.
inline constexpr std::string_view local_origin_text = "shell://localhost";

// The web view's first address for a window definition's page: an asset path joins the local
// origin ("index.html" is its root), an absolute address stays as it is.
std::string first_address(const context::WindowPage& page);

// A new reference: the profile under the local data folder, the cache under the cache folder;
// a profile kept in memory for the run (and a log line) when those cannot be made.
Result<WebKitWebContext*> create_web_context(GtkApp& app);

Result<std::shared_ptr<GtkMainWindow>> build_main_window(GtkApp& app, const context::WindowSpec& spec,
                                                         WebKitWebContext* web_context,
                                                         CommandBridge& bridge);

}  // namespace brivelta::platform::gtk
