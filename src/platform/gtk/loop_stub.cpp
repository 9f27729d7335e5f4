// Placeholder until the GTK application lands.
#include "platform/gtk/trampoline.hpp"
namespace brivelta::platform::gtk {
void stop_loop_after_panic() {}
}  // namespace brivelta::platform::gtk
