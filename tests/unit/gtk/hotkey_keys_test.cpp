// What a hot key means to X11, and the held-key set that turns repeats into one press.

#include <gtest/gtest.h>
// After gtest: X.h defines None, which gtest uses as a name.
#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>

#include "platform/gtk/hotkey_x11_held.hpp"
#include "platform/gtk/hotkey_x11_keys.hpp"
#include "platform/keys.hpp"

namespace brivelta::platform::gtk::x11 {
namespace {

// Letters map to lower-case keysyms and digits to the main row rather than the keypad; a Key value
// that keysym_for does not know gives nullopt.
TEST(HotKeyKeys, KeysymsAreTheMainRowAndLowerCaseLetters) {
    const std::pair<Key, std::uint32_t> cases[] = {
        {Key::n, XK_n},          {Key::t, XK_t},        {Key::digit_1, XK_1}, {Key::digit_2, XK_2},
        {Key::digit_0, XK_0},    {Key::f1, XK_F1},      {Key::f24, XK_F24},   {Key::arrow_left, XK_Left},
        {Key::enter, XK_Return}, {Key::del, XK_Delete},
    };
    for (const auto& [key, keysym] : cases) {
        EXPECT_EQ(keysym_for(key), keysym) << static_cast<int>(key);
    }
    EXPECT_NE(keysym_for(Key::digit_1), XK_KP_1);
    EXPECT_EQ(keysym_for(static_cast<Key>(0x7777)), std::nullopt);
}

TEST(HotKeyKeys, ModifierMasks) {
    const ModifierMasks mapped{.alt = Mod1Mask, .super = Mod4Mask, .num_lock = Mod2Mask, .scroll_lock = 0};
    // Control and Shift use X's fixed masks, whatever the display's mapping says.
    EXPECT_EQ(modifier_mask(Modifier::control, mapped), ControlMask);
    EXPECT_EQ(modifier_mask(Modifier::control | Modifier::shift, mapped), ControlMask | ShiftMask);
    // Alt and Super follow the display's mapping, and Mod1/Mod4 where it has none.
    EXPECT_EQ(modifier_mask(Modifier::alt | Modifier::super, ModifierMasks{.alt = Mod3Mask, .super = Mod5Mask}),
              Mod3Mask | Mod5Mask);
    EXPECT_EQ(modifier_mask(Modifier::alt | Modifier::super, ModifierMasks{}), Mod1Mask | Mod4Mask);
}

// lock_combinations lists each subset of CapsLock and the distinct NumLock and ScrollLock masks,
// 2^n lists for n distinct bits: 2 with no mapped locks, 4 with NumLock alone or both on Mod2, 8
// with Mod2 and Mod5. A zero mask adds nothing.
TEST(HotKeyKeys, EveryLockCombinationOnce) {
    struct Case {
        ModifierMasks masks;
        std::vector<unsigned int> expected;
    };
    const Case cases[] = {
        {ModifierMasks{}, {0, LockMask}},
        {ModifierMasks{.num_lock = Mod2Mask}, {0, LockMask, Mod2Mask, LockMask | Mod2Mask}},
        // NumLock and ScrollLock on the same modifier count once.
        {ModifierMasks{.num_lock = Mod2Mask, .scroll_lock = Mod2Mask}, {0, LockMask, Mod2Mask, LockMask | Mod2Mask}},
        {ModifierMasks{.num_lock = Mod2Mask, .scroll_lock = Mod5Mask},
         {0, LockMask, Mod2Mask, LockMask | Mod2Mask, Mod5Mask, LockMask | Mod5Mask, Mod2Mask | Mod5Mask,
          LockMask | Mod2Mask | Mod5Mask}},
    };
    for (const Case& c : cases) {
        auto combinations = lock_combinations(c.masks);
        EXPECT_EQ(combinations, c.expected);
        // No combination may carry a bit outside the lock bits.
        for (unsigned int combination : combinations) EXPECT_EQ(combination & ~lock_bits(c.masks), 0u);
    }
}

// press answers with a pressed event only for a keycode not yet held. release answers with the hot
// key and a released event only for a held keycode, after which that keycode can be pressed again.
TEST(HeldKeys, AHeldKeyIsOnePressAndOneRelease) {
    const HotKey ctrl_t{Modifier::control, Key::t, 42};
    HeldKeys held;
    const auto first = held.press(28, ctrl_t);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 42u);
    EXPECT_EQ(first->state, HotKeyState::pressed);
    EXPECT_FALSE(held.press(28, ctrl_t));  // the server's repeats
    EXPECT_FALSE(held.press(28, ctrl_t));
    EXPECT_FALSE(held.release(57));  // a key that was never held

    const auto released = held.release(28);
    ASSERT_TRUE(released);
    EXPECT_EQ(released->first, ctrl_t);
    EXPECT_EQ(released->second.state, HotKeyState::released);
    EXPECT_FALSE(held.release(28));
    EXPECT_TRUE(held.press(28, ctrl_t));  // pressed again after letting go
}

// Held state is kept per keycode, so releasing 57 leaves 41 held, and its next press is still a
// repeat.
TEST(HeldKeys, TwoKeysAreHeldApart) {
    const HotKey ctrl_n{Modifier::control, Key::n, 1};
    const HotKey ctrl_f{Modifier::control, Key::f, 2};
    HeldKeys held;
    EXPECT_TRUE(held.press(57, ctrl_n));
    EXPECT_TRUE(held.press(41, ctrl_f));
    EXPECT_EQ(held.release(57)->first, ctrl_n);
    EXPECT_FALSE(held.press(41, ctrl_f));
    EXPECT_EQ(held.release(41)->first, ctrl_f);
}

}  // namespace
}  // namespace brivelta::platform::gtk::x11
