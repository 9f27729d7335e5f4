#pragma once
// A window of the application built from its window definition: the GTK window with its size,
// place and icon, and in it a web view with its own content manager, page scripts and bridge
// channel, started at the definition's page.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "context/window_spec.hpp"
#include "platform/gtk/gtk_app_window.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::gtk {

class GtkApp;
class BridgeChannel;

// The web view's first address for a window definition's page: an asset path joins the local
// origin ("index.html" is its root), an absolute address stays as it is.
std::string first_address(const context::WindowPage& page);

Result<std::shared_ptr<GtkAppWindow>> build_app_window(GtkApp& app, const context::WindowSpec& spec,
                                                       WebKitWebContext* web_context, BridgeChannel& bridge);

}  // namespace brivelta::platform::gtk
