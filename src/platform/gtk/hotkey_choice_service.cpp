// The hot-key service that stands for whichever mechanism the session offers; the choice itself
// is the toolkit-free rule of platform/hotkey_mechanism.hpp.

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#undef Status

#include <optional>

#include "platform/gtk/hotkey_portal_service.hpp"
#include "platform/gtk/hotkey_service.hpp"
#include "platform/gtk/hotkey_x11_service.hpp"
#include "platform/hotkey_mechanism.hpp"

namespace brivelta::platform::gtk {
namespace {

// An empty value counts as unset, the same as a missing variable.
bool set(const char* name) {
    const char* value = g_getenv(name);
    return value != nullptr && *value != '\0';
}

SessionFacts session_facts() {
    SessionFacts facts;
    // Wayland is assumed when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is exactly "wayland";
    // g_strcmp0 accepts the null of a missing variable. Under XWayland both facts can be true at
    // once.
    facts.wayland_session = set("WAYLAND_DISPLAY") || g_strcmp0(g_getenv("XDG_SESSION_TYPE"), "wayland") == 0;
    facts.x11_display = set("DISPLAY");
    return facts;
}

// Stands in for either the portal service or the X11 service, created at setup once the mechanism
// is known; the hot keys and handler are held until then.
class ChosenHotKeyService final : public GlobalShortcutService {
public:
    ChosenHotKeyService(std::vector<HotKey> hot_keys, HotKeyHandler handler)
        : hot_keys_(std::move(hot_keys)), handler_(std::move(handler)) {}

    std::string_view name() const override { return "global-shortcut"; }

    // gdk_set_allowed_backends affects only displays opened after it, so this must run before GDK
    // opens one. The chosen mechanism is kept, so setup does not decide a second time.
    Status choose_before_display() override {
        const SessionFacts facts = session_facts();
        mechanism_ = choose_hot_key_mechanism(facts, portal_offers_global_shortcuts);
        switch (*mechanism_) {
            case HotKeyMechanism::x11_grabs:
                // Under Wayland this is XWayland: the program's own windows must be X11 windows
                // there, or the grabs would never see a key while the program has the focus.
                gdk_set_allowed_backends("x11");
                return {};
            case HotKeyMechanism::portal: return {};
            case HotKeyMechanism::none: break;
        }
        // Only HotKeyMechanism::none reaches this line; the error text is built from the same
        // session facts.
        return fail(no_hot_key_mechanism_text(facts));
    }

    // A call after a successful setup does nothing. If choose_before_display never ran, the open
    // display decides: an X11 display takes the grabs, while anything else, including no display
    // at all, takes the portal.
    Status setup(AppHandle& app) override {
        if (inner_) return {};
        if (!mechanism_) {
            GdkDisplay* display = gdk_display_get_default();
            mechanism_ = display && GDK_IS_X11_DISPLAY(display) ? HotKeyMechanism::x11_grabs : HotKeyMechanism::portal;
        }
        if (*mechanism_ == HotKeyMechanism::none) return fail(no_hot_key_mechanism_text(session_facts()));
        auto inner = *mechanism_ == HotKeyMechanism::portal ? create_portal_hot_key_service(hot_keys_, handler_)
                                                            : create_x11_hot_key_service(hot_keys_, handler_);
        // The inner service is stored only after its own setup succeeds, so after a failure inner_
        // stays empty and a later call builds a fresh one.
        if (auto status = inner->setup(app); !status) return status;
        inner_ = std::move(inner);
        return {};
    }

    // The service offers the page no commands of its own.
    bool handle(ServiceCall&) override { return false; }

private:
    std::vector<HotKey> hot_keys_;
    HotKeyHandler handler_;
    std::optional<HotKeyMechanism> mechanism_;
    std::unique_ptr<Service> inner_;
};

}  // namespace

std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey> hot_keys, HotKeyHandler handler) {
    return std::make_unique<ChosenHotKeyService>(std::move(hot_keys), std::move(handler));
}

}  // namespace brivelta::platform::gtk
