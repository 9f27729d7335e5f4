// The hot-key service against a real X server: grabs, a key another client holds, what a
// failed registration leaves behind, and presses delivered to the handler.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
// After gtest and the platform's headers: Xlib's macros (Status, None) collide with their names.
#include "platform/gtk/hotkey_service.hpp"
#include "platform/keys.hpp"
#include "support/recording_platform.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace brivelta::platform::gtk {
namespace {

// Set by remember_error and read after XSync; Xlib reports errors asynchronously, so the value
// only means something once the requests are synced.
int last_x_error = 0;

// Replaces Xlib's default error handler, which ends the program, so a refused grab only leaves its
// code here.
int remember_error(Display*, XErrorEvent* error) {
    last_x_error = error->error_code;
    return 0;
}

// A second client on the same display, as another program would be.
class OtherClient {
public:
    OtherClient() : dpy_(XOpenDisplay(nullptr)) { XSetErrorHandler(remember_error); }
    ~OtherClient() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool usable() const { return dpy_ != nullptr; }
    unsigned int keycode(KeySym keysym) const { return XKeysymToKeycode(dpy_, keysym); }

    // Grabs Control+key (and with CapsLock); answers the X error code, 0 when it got both.
    int grab(KeySym keysym) {
        // Cleared first so the result reflects only the two grabs below.
        last_x_error = 0;
        // X matches grabs on exact modifiers, so grabbing with and without LockMask holds the key
        // whether CapsLock is on or off.
        for (unsigned int mask : {ControlMask, ControlMask | LockMask}) {
            XGrabKey(dpy_, static_cast<int>(keycode(keysym)), mask, DefaultRootWindow(dpy_), False, GrabModeAsync,
                     GrabModeAsync);
        }
        // XSync waits until the server has handled both grabs, so any error has reached
        // remember_error before it is read.
        XSync(dpy_, False);
        return last_x_error;
    }
    void ungrab(KeySym keysym) {
        for (unsigned int mask : {ControlMask, ControlMask | LockMask}) {
            XUngrabKey(dpy_, static_cast<int>(keycode(keysym)), mask, DefaultRootWindow(dpy_));
        }
        XSync(dpy_, False);
    }

private:
    Display* dpy_;
};

// Builds a Control hot key by printing the bare key and parsing it after CmdOrCtrl+; a parse
// failure fails the test and gives a default HotKey.
HotKey control(Key key) {
    auto parsed = parse_accelerator(std::string("CmdOrCtrl+") + to_string(HotKey{Modifier::none, key, 0}));
    EXPECT_TRUE(parsed) << (parsed ? "" : parsed.error().text);
    return parsed.value_or(HotKey{});
}

// Drives the default GLib main context without blocking, every 2 ms, until done holds or 10
// seconds pass; gives false on timeout.
bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

// The other client holds Control+F before setup, so of the keys N, F and 1 the second fails, and
// setup reports it.
TEST(HotKeyService, AKeyAnotherClientHoldsFailsAndReleasesTheKeysBefore) {
    OtherClient other;
    ASSERT_TRUE(other.usable());
    ASSERT_EQ(other.grab(XK_f), 0);

    testing::RecordingPlatform platform;
    auto service = create_global_shortcut_service({control(Key::n), control(Key::f), control(Key::digit_1)}, {});
    EXPECT_EQ(service->name(), "global-shortcut");
    const auto status = service->setup(platform.state.handle);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "HotKey already registered: Control+KeyF");

    // Control+N was grabbed before the failure and let go again; Control+1 never was.
    EXPECT_EQ(other.grab(XK_n), 0);
    EXPECT_EQ(other.grab(XK_1), 0);
    other.ungrab(XK_n);
    other.ungrab(XK_1);
    other.ungrab(XK_f);
}

// Needs the xdotool program and a real X display. The handler records every event and whether any
// ran on a thread other than the one running the test, which pumps the main loop.
TEST(HotKeyService, PressesAndReleasesReachTheHandlerOnTheUiThread) {
    OtherClient other;
    ASSERT_TRUE(other.usable());
    testing::RecordingPlatform platform;
    std::vector<std::pair<HotKey, HotKeyEvent>> events;
    const HotKey ctrl_2 = control(Key::digit_2);
    const GThread* ui_thread = g_thread_self();
    bool off_thread = false;
    auto service = create_global_shortcut_service({control(Key::n), ctrl_2},
                                                  [&](AppHandle&, const HotKey& hot_key, const HotKeyEvent& event) {
                                                      off_thread = off_thread || g_thread_self() != ui_thread;
                                                      events.emplace_back(hot_key, event);
                                                  });
    ASSERT_TRUE(service->setup(platform.state.handle));
    // A nonzero X error shows that the service's grab of Control+2 is in place.
    EXPECT_NE(other.grab(XK_2), 0) << "the service's grab must keep others out";

    ASSERT_EQ(std::system("xdotool key ctrl+2"), 0);
    // A key stroke from xdotool is a press and a release, so two events are awaited.
    ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, ctrl_2);
    EXPECT_EQ(events[0].second.state, HotKeyState::pressed);
    EXPECT_EQ(events[0].second.id, ctrl_2.id);
    EXPECT_EQ(events[1].second.state, HotKeyState::released);
    EXPECT_FALSE(off_thread);

    // Gone with the service.
    service.reset();
    EXPECT_EQ(other.grab(XK_2), 0);
    other.ungrab(XK_2);
}

// XKeysymToKeycode gives 0 for a keysym the keyboard map lacks, and keycode 0 is X's AnyKey, so a
// grab on it would take every key. The test only runs where F24 has no keycode.
TEST(HotKeyService, AKeyTheKeyboardLacksIsRefusedRatherThanGrabbingEveryKey) {
    OtherClient other;
    ASSERT_TRUE(other.usable());
    if (other.keycode(XK_F24) != 0) GTEST_SKIP() << "this keyboard map has F24";
    testing::RecordingPlatform platform;
    auto service = create_global_shortcut_service({control(Key::n), control(Key::f24)}, {});
    const auto status = service->setup(platform.state.handle);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "cannot register hot key Control+F24: the keyboard has no such key");
    // Control+N, grabbed before the refusal, is free again.
    EXPECT_EQ(other.grab(XK_n), 0);
    other.ungrab(XK_n);
}

}  // namespace
}  // namespace brivelta::platform::gtk
