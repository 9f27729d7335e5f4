/*
 * Checks and repairs UTF-8 with one decoder. utf8_sequence_length measures the sequence at the
 * front. is_valid_utf8 walks the bytes sequence by sequence and stops at the first negative
 * length. utf8_with_replacements copies well-formed sequences and swaps each ill-formed piece for
 * U+FFFD.
 */
#include "text/utf8.hpp"

#include <cstddef>

namespace brivelta::text {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

int utf8_sequence_length(std::string_view bytes) {
    // Reads bytes[0] unchecked, so callers must pass a non-empty view; both loops below test for
    // empty first.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return 1;
    // The allowed range of the second byte narrows for the leads that could otherwise spell
    // an overlong form, a surrogate or a value above U+10FFFF.
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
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
        return -1;
    }
    // Only the second byte gets the narrowed range, and after it the bounds reset to any
    // continuation byte. A result of -i counts the i bytes that formed a well-formed start: E2 82
    // 41 returns -2, and a bad lead alone returns -1.
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= bytes.size()) return -i;
        const auto next = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        if (next < low || next > high) return -i;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const int length = utf8_sequence_length(bytes);
        if (length < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(length));
    }
    return true;
}

std::string utf8_with_replacements(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const int length = utf8_sequence_length(bytes);
        if (length > 0) {
            text.append(bytes.substr(0, static_cast<std::size_t>(length)));
            bytes.remove_prefix(static_cast<std::size_t>(length));
        } else {
            text.append(kReplacementCharacter);
            // The negative length tells how many bytes the ill-formed piece spans, so E2 82 41
            // becomes one U+FFFD followed by 41, which is then copied as a one-byte sequence.
            bytes.remove_prefix(static_cast<std::size_t>(-length));
        }
    }
    return text;
}

}  // namespace brivelta::text
