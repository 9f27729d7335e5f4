#include "snapshot/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace brivelta::snapshot {

bool is_valid_utf8(std::string_view bytes) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
    const auto continuation = [&](std::size_t at) {
        return at < bytes.size() && (byte(at) & 0xC0) == 0x80;
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = byte(at);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The allowed range of the second byte narrows for the leads that could otherwise
        // spell an overlong form, a surrogate or a value above U+10FFFF.
        std::size_t length = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (at + 1 >= bytes.size() || byte(at + 1) < low || byte(at + 1) > high) return false;
        for (std::size_t next = 2; next < length; ++next) {
            if (!continuation(at + next)) return false;
        }
        at += length;
    }
    return true;
}

}  // namespace brivelta::snapshot
