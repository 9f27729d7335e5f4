// The local origin's request-to-asset resolution on arbitrary request addresses, over a
// small table with the shapes that matter: the start page, a logo, a ".html" and an
// "/index.html" fallback target, a non-ASCII key, the replacement character's key and an
// entry that does not decode. Every request must be answered from the table, by the first
// candidate key that the table holds and decodes, with that entry's bytes and content type;
// both local origins resolve a path alike, and a path written with percent-escapes resolves
// like the same path written plainly.

#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.hpp"
#include "context/local_origin.hpp"
#include "support/fuzz_check.hpp"

namespace brivelta::fuzz {
namespace {

// Compresses at quality 5 into a buffer sized by the encoder's bound. The size argument goes in as
// the capacity and comes back as the written length, to which out is trimmed.
std::vector<std::uint8_t> compressed(std::string_view text) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    const bool ok = BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    FUZZ_CHECK(ok, std::string("brotli encoder failed"));
    out.resize(size);
    return out;
}

// texts holds only entries that decode, so a key present in texts is one the table can answer with
// known bytes.
struct Fixture {
    // Key -> decoded text; the entry "/broken.js" holds bytes that are no Brotli stream.
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stored;
    std::unique_ptr<context::AssetTable> table;

    Fixture() {
        for (const char* key : {"/index.html", "/logo.svg", "/about.html", "/docs/index.html", "/caf\xC3\xA9.txt",
                                "/\xEF\xBF\xBD", "/a b.css", "/docs/app.js"}) {
            // Each body names its own key, so the bytes of a wrong entry differ from the expected
            // text.
            texts[key] = std::string("body of ") + key;
            stored.emplace_back(key, compressed(texts[key]));
        }
        // Bytes that are no Brotli stream; the key is absent from texts, so answering with it
        // fails the check that the answer is a decodable entry.
        stored.emplace_back("/broken.js", std::vector<std::uint8_t>{0xff, 0xff, 0xff, 0x00});
        std::vector<context::AssetEntry> entries;
        for (const auto& [key, bytes] : stored) entries.push_back({key, bytes});
        auto created = context::AssetTable::create(std::move(entries));
        FUZZ_CHECK(created.has_value(), std::string("asset table: ") + created.error().text);
        table = std::move(*created);
    }
};

// A function-local static builds the table once, on first use.
const Fixture& fixture() {
    static const Fixture instance;
    return instance;
}

// Well-formed UTF-8 by the bit patterns, with the standard's limits.
bool is_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte picks the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
        // 11110xxx gives 4. Continuation bytes and 0xF8–0xFF give 0 and fail.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        // 0x7F >> length keeps the lead's payload bits: length 2 masks with 0x1F, length 3 with
        // 0x0F.
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
        // surrogates.
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Checks the shape of every candidate key and notes the first one that the table holds and
// decodes. The served answer must be exactly that entry, with its decoded bytes, status 200 and
// its content type.
context::LocalResponse check_request(const std::string& address) {
    const Fixture& f = fixture();
    const auto candidates = context::local_asset_candidates(address);
    // The candidate at index 3 must be the start page, which the fixture holds, so any request has
    // a decodable fallback and must be answered.
    FUZZ_CHECK(candidates[3] == "/index.html", escaped(address) + " last candidate " + escaped(candidates[3]));
    const std::string* expected_key = nullptr;
    for (const std::string& key : candidates) {
        const auto detail = [&] { return escaped(address) + " candidate " + escaped(key); };
        FUZZ_CHECK(key.starts_with('/'), detail());
        FUZZ_CHECK(key.find("//") == std::string::npos && key.find('\\') == std::string::npos, detail());
        FUZZ_CHECK(key == "/" || !key.ends_with('/'), detail());
        FUZZ_CHECK(is_utf8(key), detail());
        // Only the first held candidate is kept; the loop still runs on to check the shape of the
        // later keys.
        if (expected_key == nullptr && f.texts.contains(key)) expected_key = &key;
    }

    const auto response = context::serve_local_request(*f.table, address);
    FUZZ_CHECK(response.has_value(), escaped(address) + " was not answered");
    const auto detail = [&] { return escaped(address) + " answered by " + escaped(response->key); };
    const auto text = f.texts.find(response->key);
    FUZZ_CHECK(text != f.texts.end(), detail() + ", which is not a decodable entry of the table");
    FUZZ_CHECK(expected_key != nullptr && *expected_key == response->key, detail() + ", not the first candidate held");
    FUZZ_CHECK(std::string(response->body.begin(), response->body.end()) == text->second,
               detail() + " with other bytes");
    FUZZ_CHECK(response->status == 200, detail());
    FUZZ_CHECK(response->content_type == context::content_type_for(response->key), detail());
    if (response->key.ends_with(".html")) FUZZ_CHECK(response->content_type == "text/html", detail());
    return *response;
}

// Escapes every byte but '/' as %XX in uppercase hex, so "a b/c" becomes "%61%20%62/%63" and the
// path keeps its segments.
std::string percent_encoded_but_slashes(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        if (c == '/') {
            out.push_back(c);
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(digits[u >> 4]);
        out.push_back(digits[u & 0xf]);
    }
    return out;
}

// Runs the raw input as an address, then under both local origin prefixes, which must resolve to
// the same key.
void check(std::string_view input) {
    check_request(std::string(input));
    const auto shell = check_request("shell://localhost/" + std::string(input));
    const auto http = check_request("http://shell.localhost/" + std::string(input));
    FUZZ_CHECK(shell.key == http.key, escaped(input) + ": " + escaped(shell.key) + " vs " + escaped(http.key));

    // Only the part before any query or fragment is escaped. Paths already holding '%' are
    // skipped, because "%41" would become "%2541", which decodes to "%41" rather than "A".
    const std::string_view path = input.substr(0, input.find_first_of("?#"));
    if (path.find('%') == std::string_view::npos) {
        const auto encoded = check_request("shell://localhost/" + percent_encoded_but_slashes(path));
        FUZZ_CHECK(encoded.key == shell.key,
                   escaped(input) + " escaped: " + escaped(encoded.key) + " vs " + escaped(shell.key));
    }
}

}  // namespace
}  // namespace brivelta::fuzz

// The bytes are viewed as text without copying, and the result is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brivelta::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
