#pragma once
// Whether an XEmbed system tray (the older tray protocol, which the indicator library falls back
// to without a StatusNotifierItem host) is running on the display.

#include <gdk/gdk.h>

namespace brivelta::platform::gtk {

// True when some client owns the system-tray selection of the display's default screen; always
// false on a display that is not X11.
bool xembed_tray_present(GdkDisplay* display);

}  // namespace brivelta::platform::gtk
