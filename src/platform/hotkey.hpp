#pragma once
// Hot keys as the global hot-key service knows them. The parser (accelerator.cpp) derives the
// identifier from the modifier set and the key alone, so equal accelerator texts give equal
// hot keys, and registration and matching agree.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace brivelta::platform {

enum class Modifier : std::uint8_t { none = 0, alt = 1, control = 2, shift = 4, super = 8 };

constexpr Modifier operator|(Modifier a, Modifier b) {
    return static_cast<Modifier>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(Modifier set, Modifier one) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(one)) != 0;
}

// A key, named independently of any windowing system (the backend maps it to its own codes).
enum class Key : std::uint16_t;

struct HotKey {
    Modifier modifiers = Modifier::none;
    Key key{};
    std::uint32_t id = 0;

    friend bool operator==(const HotKey&, const HotKey&) = default;
};

enum class HotKeyState : std::uint8_t { pressed, released };

struct HotKeyEvent {
    std::uint32_t id = 0;
    HotKeyState state = HotKeyState::pressed;
};

// "CmdOrCtrl+N" and the like; see accelerator.cpp for the grammar.
Result<HotKey> parse_accelerator(std::string_view text);

// The hot key in the service's own notation, as error texts name it (for example "Control+KeyN").
std::string to_string(const HotKey& hot_key);

}  // namespace brivelta::platform
