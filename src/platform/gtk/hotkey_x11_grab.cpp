#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#undef Status

#include "platform/gtk/hotkey_x11_grab.hpp"

#include <string>

namespace brivelta::platform::gtk::x11 {
namespace {

// The mask of the modifier that a keysym is mapped to, or 0.
unsigned int mask_of(Display* dpy, const XModifierKeymap* map, KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(dpy, keysym);
    if (code == 0 || map == nullptr) return 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == code) return 1u << modifier;
        }
    }
    return 0;
}

ModifierMasks read_masks(Display* dpy) {
    XModifierKeymap* map = XGetModifierMapping(dpy);
    ModifierMasks masks;
    masks.num_lock = mask_of(dpy, map, XK_Num_Lock);
    masks.scroll_lock = mask_of(dpy, map, XK_Scroll_Lock);
    masks.alt = mask_of(dpy, map, XK_Alt_L);
    masks.super = mask_of(dpy, map, XK_Super_L);
    if (map) XFreeModifiermap(map);
    return masks;
}

}  // namespace

KeyGrabs::KeyGrabs(GdkDisplay* display, unsigned long root, ModifierMasks masks)
    : display_(GDK_DISPLAY(g_object_ref(display))),
      root_(root),
      masks_(masks),
      lock_combinations_(lock_combinations(masks)) {}

KeyGrabs::~KeyGrabs() {
    release_all();
    g_object_unref(display_);
}

void KeyGrabs::release_all() {
    if (grabs_.empty()) return;
    Display* dpy = GDK_DISPLAY_XDISPLAY(display_);
    gdk_x11_display_error_trap_push(display_);
    for (const Grab& grab : grabs_) XUngrabKey(dpy, static_cast<int>(grab.keycode), grab.mask, root_);
    gdk_x11_display_error_trap_pop_ignored(display_);
    // Waits for the server: once this returns, another client can take the keys.
    XSync(dpy, False);
    grabs_.clear();
}

Result<std::unique_ptr<KeyGrabs>> KeyGrabs::grab(GdkDisplay* display, const std::vector<HotKey>& hot_keys) {
    Display* dpy = GDK_DISPLAY_XDISPLAY(display);
    const ::Window root = DefaultRootWindow(dpy);
    std::unique_ptr<KeyGrabs> grabs(new KeyGrabs(display, root, read_masks(dpy)));

    for (const HotKey& hot_key : hot_keys) {
        const auto keysym = keysym_for(hot_key.key);
        // Key code 0 would grab every key of the keyboard: refuse a key the layout lacks.
        const KeyCode keycode = keysym ? XKeysymToKeycode(dpy, *keysym) : 0;
        if (keycode == 0) {
            return fail("cannot register hot key " + to_string(hot_key) + ": the keyboard has no such key");
        }
        const unsigned int mask = modifier_mask(hot_key.modifiers, grabs->masks_);
        gdk_x11_display_error_trap_push(display);
        for (unsigned int locks : grabs->lock_combinations_) {
            XGrabKey(dpy, keycode, mask | locks, root, False, GrabModeAsync, GrabModeAsync);
            // Recorded before the answer is known: a failed grab is released again below,
            // which is harmless for a grab that this client never got.
            grabs->grabs_.push_back(Grab{hot_key, keycode, mask | locks});
        }
        const int error = gdk_x11_display_error_trap_pop(display);
        if (error == BadAccess) return fail("HotKey already registered: " + to_string(hot_key));
        if (error != 0) {
            return fail("cannot register hot key " + to_string(hot_key) + ": X error " + std::to_string(error));
        }
    }
    XFlush(dpy);
    return grabs;
}

const HotKey* KeyGrabs::match(unsigned int keycode, unsigned int state) const {
    // Pointer-button bits and the like are not part of a grab; compare modifiers only.
    const unsigned int relevant =
        (ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask) &
        ~lock_bits(masks_);
    for (const Grab& grab : grabs_) {
        if (grab.keycode == keycode && (grab.mask & relevant) == (state & relevant)) return &grab.hot_key;
    }
    return nullptr;
}

}  // namespace brivelta::platform::gtk::x11
