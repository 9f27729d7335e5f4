#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

#include "platform/gtk/tray_xembed_host.hpp"

#include <string>

namespace brivelta::platform::gtk {

bool xembed_tray_present(GdkDisplay* display) {
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* dpy = GDK_DISPLAY_XDISPLAY(display);
    // The tray manager of screen N owns the selection _NET_SYSTEM_TRAY_SN.
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy));
    const Atom atom = XInternAtom(dpy, selection.c_str(), False);
    return XGetSelectionOwner(dpy, atom) != 0;
}

}  // namespace brivelta::platform::gtk
