// The UTF-8 check (text::is_valid_utf8) against two independent decoders: one written here from the bit
// patterns and the standard's limits, and the JSON library's strict serialiser, which refuses
// ill-formed text. The check must also agree with itself on the pieces of a text cut at a
// character boundary.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "text/utf8.hpp"
#include "support/fuzz_check.hpp"

namespace brivelta::fuzz {
namespace {

// The length of the well-formed character at the start of bytes, or 0.
std::size_t character_length(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || length > bytes.size()) return 0;
    std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool reference_valid(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = character_length(bytes);
        if (length == 0) return false;
        bytes.remove_prefix(length);
    }
    return true;
}

bool library_valid(std::string_view bytes) {
    try {
        (void)nlohmann::json(std::string(bytes)).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

void check(std::string_view bytes) {
    const bool valid = text::is_valid_utf8(bytes);
    FUZZ_CHECK(valid == reference_valid(bytes), escaped(bytes) + (valid ? " accepted" : " refused"));
    FUZZ_CHECK(valid == library_valid(bytes), escaped(bytes) + (valid ? " accepted" : " refused"));
    if (!valid) return;
    // Cut where a character begins: both pieces are well formed, and so is the text doubled.
    std::size_t cut = bytes.size() / 2;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    FUZZ_CHECK(text::is_valid_utf8(bytes.substr(0, cut)) && text::is_valid_utf8(bytes.substr(cut)),
               escaped(bytes) + " cut at " + std::to_string(cut));
    const std::string doubled = std::string(bytes) + std::string(bytes);
    FUZZ_CHECK(text::is_valid_utf8(doubled), escaped(bytes) + " doubled");
    // Cut inside the first character of more than one byte: the head alone is refused.
    for (std::size_t at = 1; at < bytes.size(); ++at) {
        if ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) {
            FUZZ_CHECK(!text::is_valid_utf8(bytes.substr(0, at)),
                       escaped(bytes) + " cut inside at " + std::to_string(at));
            break;
        }
    }
}

}  // namespace
}  // namespace brivelta::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brivelta::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
