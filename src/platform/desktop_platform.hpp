#pragma once
// The desktop backend this build links: the GTK backend on Linux (gtk/gtk_platform.cpp), the
// Windows backend on Windows. The entry point asks for it here and names no toolkit.

#include "platform/desktop.hpp"

namespace brivelta::platform {

Platform& desktop_platform();

}  // namespace brivelta::platform
