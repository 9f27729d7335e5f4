#pragma once
// Where the window's web view may go. It shows the administration site (http or https) and
// the local origin, nothing else: an address the engine cannot show would leave the window on
// its error page, where the hot keys find no page to steer. Phone and mail links that the user
// clicks go to the desktop's own program for them.

#include <string_view>

#include "context/origin.hpp"

namespace brivelta::context {

enum class NavigationVerdict {
    load,             // the web view goes there
    hand_to_desktop,  // the desktop's handler for the address's scheme opens it; the view stays
    ignore,           // nothing happens
};

struct NavigationFacts {
    std::string_view address;
    bool user_clicked_link = false;  // a link the user clicked (not a script's navigation)
};

// The backend's local origin decides which "shell:" addresses are local (scheme, host and port
// equal). Besides http(s) and the local origin, the engine's own about:blank and about:srcdoc
// documents of frames load, and blob: addresses of those origins (a page's own documents and
// the files it offers for download, which the download rule judges).
NavigationVerdict judge_navigation(const NavigationFacts& facts, const Origin& local_origin);

}  // namespace brivelta::context
