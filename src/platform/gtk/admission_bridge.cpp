/*
 * Turns a web view's command call into the bridge's flat Admission: the application's admission
 * state, the call's labels and page address, and the backend's local origin go to
 * context::admit_command, whose Refused or Admitted decision is copied over.
 */
#include "platform/gtk/admission_bridge.hpp"

#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "platform/gtk/web_view.hpp"

namespace brivelta::platform::gtk {

Admission admit(const AppHandle& app, std::string_view command, std::string_view page_address,
                std::string_view window_label, std::string_view webview_label) {
    // Parsed once on first use and shared by every later call.
    static const context::Origin local = *context::local_origin_of(local_origin_text);
    const auto state = context::AdmissionState::of(app.context());
    const context::CallFacts facts{window_label, webview_label, page_address};
    const auto decision = context::admit_command(state, command, facts, local);
    if (const auto* refused = std::get_if<context::Refused>(&decision)) {
        // A refusal carries only its message; family and name stay empty.
        return Admission{false, false, {}, {}, refused->message};
    }
    const auto& admitted = std::get<context::Admitted>(decision);
    return Admission{true, admitted.kind == context::CommandKind::built_in, admitted.family, admitted.name, {}};
}

}  // namespace brivelta::platform::gtk
