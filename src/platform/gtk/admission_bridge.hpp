#pragma once
// The bridge's view of the admission rule: the context's admit_command applied to a call from
// a web view, with the backend's local origin.

#include <string>
#include <string_view>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

struct Admission {
    bool admitted = false;
    bool builtin = false;    // "plugin:FAMILY|NAME"
    std::string family;      // built-in commands only
    std::string name;
    std::string refusal;     // the text the page's promise is rejected with
};

Admission admit(const AppHandle& app, std::string_view command, std::string_view page_address,
                std::string_view window_label, std::string_view webview_label);

}  // namespace brivelta::platform::gtk
