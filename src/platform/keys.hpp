#pragma once
// The keys a hot key can name. The values are fixed (they feed the hot-key identifier, which
// must not change between builds) and belong to no windowing system; each backend maps them
// to its own key codes. Letters and digits carry their ASCII capital or digit value; the
// digits are the keys of the main row, never the numeric keypad.

#include <cstdint>

#include "platform/hotkey.hpp"

namespace brivelta::platform {

enum class Key : std::uint16_t {
    // Main-row digits.
    digit_0 = '0',
    digit_1,
    digit_2,
    digit_3,
    digit_4,
    digit_5,
    digit_6,
    digit_7,
    digit_8,
    digit_9,
    // Letters.
    a = 'A',
    b,
    c,
    d,
    e,
    f,
    g,
    h,
    i,
    j,
    k,
    l,
    m,
    n,
    o,
    p,
    q,
    r,
    s,
    t,
    u,
    v,
    w,
    x,
    y,
    z,
    // Function keys.
    f1 = 0x0101,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    f13,
    f14,
    f15,
    f16,
    f17,
    f18,
    f19,
    f20,
    f21,
    f22,
    f23,
    f24,
    // Named keys.
    space = 0x0201,
    enter,
    tab,
    escape,
    backspace,
    del,  // the forward-delete key
    insert,
    home,
    end,
    page_up,
    page_down,
    arrow_up,
    arrow_down,
    arrow_left,
    arrow_right,
};

}  // namespace brivelta::platform
