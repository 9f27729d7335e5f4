#pragma once
// The hot keys grabbed on the root window of an X11 display, with every lock combination.
// The grabs last as long as the object. No Xlib header here: its macros (Status, Window)
// collide with the platform's names.

#include <gdk/gdk.h>

#include <memory>
#include <vector>

#include "platform/gtk/hotkey_x11_keys.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::gtk::x11 {

class KeyGrabs {
public:
    // Grabs the hot keys in order. The first that another client holds fails with
    // "HotKey already registered: <hot key>"; whatever was grabbed before it is released.
    static Result<std::unique_ptr<KeyGrabs>> grab(GdkDisplay* display, const std::vector<HotKey>& hot_keys);
    ~KeyGrabs();
    KeyGrabs(const KeyGrabs&) = delete;
    KeyGrabs& operator=(const KeyGrabs&) = delete;

    unsigned long root() const { return root_; }
    // The hot key a key event of the root window stands for, or nullptr.
    const HotKey* match(unsigned int keycode, unsigned int state) const;

private:
    struct Grab {
        HotKey hot_key;
        unsigned int keycode;
        unsigned int mask;
    };
    KeyGrabs(GdkDisplay* display, unsigned long root, ModifierMasks masks);
    void release_all();

    GdkDisplay* display_;
    unsigned long root_;  // the X window id
    ModifierMasks masks_;
    std::vector<unsigned int> lock_combinations_;
    std::vector<Grab> grabs_;
};

}  // namespace brivelta::platform::gtk::x11
