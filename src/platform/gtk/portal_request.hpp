#pragma once
// One round trip with a desktop portal: a method call that starts a request, and the request's
// Response signal, which carries the outcome once the portal (or the user, in a dialog of the
// desktop) has decided.

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace brivelta::platform::gtk {

inline constexpr const char* portal_bus_name = "org.freedesktop.portal.Desktop";
inline constexpr const char* portal_object_path = "/org/freedesktop/portal/desktop";

struct VariantRelease {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using OwnedVariant = std::unique_ptr<GVariant, VariantRelease>;

struct PortalResponse {
    unsigned int code = 2;  // 0 success, 1 cancelled by the user, 2 ended otherwise
    OwnedVariant results;   // a{sv}
};

// A token for handle_token and session_handle_token, unique within the process.
std::string portal_token(std::string_view what);

// Calls METHOD of INTERFACE on the portal with ARGS (a floating or owned tuple whose options
// carry handle_token = TOKEN) and waits up to LIMIT for the Response of the request it starts.
// Only the portal's own reply and its Response are read meanwhile; the UI thread's other
// events wait, as they do for any start-up step.
Result<PortalResponse> call_portal_request(GDBusConnection* bus, const char* interface, const char* method,
                                           GVariant* args, const std::string& token, std::chrono::seconds limit);

}  // namespace brivelta::platform::gtk
