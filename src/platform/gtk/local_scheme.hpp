#pragma once
// The local origin "shell://localhost": every request of the window's web views to the scheme
// is answered in-process from the embedded asset table (no socket any other process could
// reach or squat).

#include <webkit2/webkit2.h>

#include <string_view>

namespace brivelta::platform::gtk {

// The origin the embedded assets are served from; its pages count as local for admission.
inline constexpr std::string_view kLocalOrigin = "shell://localhost";

class GtkApp;

void register_local_scheme(WebKitWebContext* web_context, GtkApp& app);

}  // namespace brivelta::platform::gtk
