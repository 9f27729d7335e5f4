#pragma once
// The web view's navigation policy, and what the download policy needs to know of the view:
// the address of the top-level document as committed (never a provisional or redirect
// target), and the address where the view's own top-level navigation got a response.

#include <webkit2/webkit2.h>

#include <string>

namespace brivelta::platform::gtk {

struct ViewTrust {
    std::string committed_address;
    std::string top_level_response;  // cleared when the next document commits
};

// Judges every navigation of the view (context/navigation_policy.hpp) and keeps its ViewTrust.
void watch_navigation(WebKitWebView* view);

// The view's facts; nullptr for a view that watch_navigation never saw.
const ViewTrust* view_trust(WebKitWebView* view);

}  // namespace brivelta::platform::gtk
