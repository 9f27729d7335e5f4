// The global hot-key service: passive key grabs on the X11 root window, read through a GDK
// event filter so that no event of a burst is lost, with detectable auto-repeat so that a
// held key is one press.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

#include "platform/gtk/hotkey_x11_service.hpp"

#include <string>

#include "platform/gtk/hotkey_x11_grab.hpp"
#include "platform/gtk/hotkey_x11_held.hpp"
#include "platform/gtk/trampoline.hpp"

namespace brivelta::platform::gtk {
namespace {

class X11HotKeyService final : public Service {
public:
    X11HotKeyService(std::vector<HotKey> hot_keys, HotKeyHandler handler)
        : hot_keys_(std::move(hot_keys)), handler_(std::move(handler)) {}

    ~X11HotKeyService() override {
        if (!root_) return;
        gdk_window_remove_filter(root_, &X11HotKeyService::filter, this);
        g_object_unref(root_);
    }

    std::string_view name() const override { return "global-shortcut"; }

    Status setup(AppHandle& app) override {
        if (grabs_) return {};
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) return fail("global hot keys need a display, and none is open");
        if (!GDK_IS_X11_DISPLAY(display)) {
            return fail(std::string("global hot keys need an X11 session; this session's display (") +
                        G_OBJECT_TYPE_NAME(display) + ") offers no system-wide key grabs");
        }
        auto grabs = x11::KeyGrabs::grab(display, hot_keys_);
        if (!grabs) return std::unexpected(grabs.error());
        Bool supported = False;
        XkbSetDetectableAutoRepeat(GDK_DISPLAY_XDISPLAY(display), True, &supported);
        // Without detectable auto-repeat the server sends a release before each repeat; the
        // held-key set cannot tell those from real releases, so a held key would repeat.
        grabs_ = std::move(*grabs);
        app_ = &app;
        root_ = GDK_WINDOW(g_object_ref(gdk_screen_get_root_window(gdk_display_get_default_screen(display))));
        gdk_window_add_filter(root_, &X11HotKeyService::filter, this);
        return {};
    }

    // The service offers the page no commands of its own.
    bool handle(ServiceCall&) override { return false; }

private:
    static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer self) {
        return static_cast<X11HotKeyService*>(self)->on_event(*static_cast<XEvent*>(native));
    }

    GdkFilterReturn on_event(const XEvent& event) {
        if (event.type != KeyPress && event.type != KeyRelease) return GDK_FILTER_CONTINUE;
        const XKeyEvent& key = event.xkey;
        if (key.window != grabs_->root()) return GDK_FILTER_CONTINUE;
        if (event.type == KeyPress) {
            const HotKey* hot_key = grabs_->match(key.keycode, key.state);
            if (!hot_key) return GDK_FILTER_CONTINUE;
            if (auto pressed = held_.press(key.keycode, *hot_key)) deliver(*hot_key, *pressed);
            return GDK_FILTER_REMOVE;
        }
        auto released = held_.release(key.keycode);
        if (!released) return GDK_FILTER_CONTINUE;
        deliver(released->first, released->second);
        return GDK_FILTER_REMOVE;
    }

    void deliver(const HotKey& hot_key, const HotKeyEvent& event) {
        if (!handler_ || !app_) return;
        guarded([&] { handler_(*app_, hot_key, event); });
    }

    std::vector<HotKey> hot_keys_;
    HotKeyHandler handler_;
    AppHandle* app_ = nullptr;
    std::unique_ptr<x11::KeyGrabs> grabs_;
    GdkWindow* root_ = nullptr;
    x11::HeldKeys held_;
};

}  // namespace

std::unique_ptr<Service> create_x11_hot_key_service(std::vector<HotKey> hot_keys, HotKeyHandler handler) {
    return std::make_unique<X11HotKeyService>(std::move(hot_keys), std::move(handler));
}

}  // namespace brivelta::platform::gtk
