/*
 * Draws the bridge key and compares keys without stopping early. A failed random draw returns its
 * error text; otherwise each byte becomes two hex digits, high nibble first, so 0xA7 gives "a7".
 */
#include "platform/bridge/bridge_key.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/os/os.hpp"

namespace brivelta::platform::bridge {

Result<std::string> draw_bridge_key() {
    std::array<std::uint8_t, 32> bytes{};
    if (auto drawn = os::fill_random(bytes); !drawn) {
        return fail("cannot draw the command bridge key: " + drawn.error().text);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        key.push_back(digits[byte >> 4]);
        key.push_back(digits[byte & 0x0f]);
    }
    return key;
}

bool keys_equal(std::string_view expected, std::string_view given) noexcept {
    // The length is no secret (it is fixed); the content is compared in full either way.
    unsigned difference = expected.size() == given.size() ? 0U : 1U;
    // The loop covers only expected's length: a shorter given is padded with zero bytes, and a
    // longer one is caught by the length flag.
    const std::size_t n = expected.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0U;
        difference |= static_cast<unsigned char>(expected[i]) ^ g;
    }
    return difference == 0;
}

}  // namespace brivelta::platform::bridge
