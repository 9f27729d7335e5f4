/*
 * Attaches a ViewTrust to each web view and routes its "decide-policy" and "load-changed" signals
 * through guarded(). Navigation actions go to context::judge_navigation: a "load" verdict falls
 * through to WebKit, and other verdicts are ignored, with external addresses handed to the
 * desktop's default handler. Response decisions only record the address of the main resource of
 * the main frame. A commit then stores the committed address and clears that record. view_trust()
 * exposes the facts to the download policy.
 */
#include "platform/gtk/web_policy.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>

#include "context/navigation_policy.hpp"
#include "platform/gtk/trampoline.hpp"
#include "platform/gtk/local_scheme.hpp"
#include "log/log.hpp"

namespace brivelta::platform::gtk {
namespace {

// The view keeps its ViewTrust under this key as object data, so the signal handlers need no user
// data.
constexpr const char* kTrustKey = "brivelta-view-trust";

ViewTrust* trust_of(WebKitWebView* view) {
    return static_cast<ViewTrust*>(g_object_get_data(G_OBJECT(view), kTrustKey));
}

// When there is no colon, find returns npos, so the whole address counts as the scheme.
std::string scheme_of(std::string_view address) { return std::string(address.substr(0, address.find(':'))); }

// The unique_ptr takes over the string passed through the async call, so it is freed even when
// guarded() skips the handler.
void on_handed_over(GObject*, GAsyncResult* result, gpointer data) {
    // The scheme only: the address itself is a client's phone number or mail address.
    std::unique_ptr<std::string> scheme(static_cast<std::string*>(data));
    guarded([&] {
        GError* error = nullptr;
        // Without a GError, "no program" is logged as the reason.
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
            log::append_log_line("ссылка " + *scheme + ": не открыта: " + (error ? error->message : "нет программы"));
        }
        if (error) g_error_free(error);
    });
}

void hand_to_desktop(const char* address) {
    auto scheme = std::make_unique<std::string>(scheme_of(address));
    // Ownership of the scheme string passes to on_handed_over through release(); nothing else
    // deletes it.
    g_app_info_launch_default_for_uri_async(address, nullptr, nullptr, on_handed_over, scheme.release());
}

gboolean judge_action(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A click counts only when it is a link click and the user made it, so script-made link
    // navigations are judged as not clicked.
    const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                         webkit_navigation_action_is_user_gesture(action);
    // The local origin is parsed once, on the first navigation, and then reused.
    static const context::Origin local = *context::local_origin_of(kLocalOrigin);
    switch (context::judge_navigation({address ? address : "", clicked}, local)) {
        case context::NavigationVerdict::load: return FALSE;  // the engine's own handling
        case context::NavigationVerdict::hand_to_desktop: hand_to_desktop(address); break;
        case context::NavigationVerdict::ignore: break;
    }
    // Both the hand-to-desktop and ignore verdicts end here. The view does not load the address,
    // and TRUE tells WebKit that the decision was made.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    // Starts as FALSE, and response decisions leave it so, letting WebKit go on with the response.
    gboolean handled = FALSE;
    guarded([&] {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // Subresources and subframes leave the record untouched; only the document of the
            // view's own top-level navigation counts.
            if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return;
            const char* address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
            if (ViewTrust* trust = trust_of(view)) trust->top_level_response = address ? address : "";
            return;
        }
        handled = judge_action(decision);
    });
    return handled;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Only the commit matters here; provisional and redirected addresses never reach ViewTrust.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    guarded([&] {
        ViewTrust* trust = trust_of(view);
        if (!trust) return;
        const char* address = webkit_web_view_get_uri(view);
        trust->committed_address = address ? address : "";
        // The response recorded for the previous navigation no longer applies to the newly
        // committed document.
        trust->top_level_response.clear();
    });
}

}  // namespace

void watch_navigation(WebKitWebView* view) {
    // The view owns the ViewTrust; the destroy callback deletes it when the view is finalized or
    // the data is replaced.
    g_object_set_data_full(G_OBJECT(view), kTrustKey, new ViewTrust(),
                           [](gpointer trust) { delete static_cast<ViewTrust*>(trust); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

const ViewTrust* view_trust(WebKitWebView* view) { return trust_of(view); }

}  // namespace brivelta::platform::gtk
