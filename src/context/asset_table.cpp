/*
 * Holds the embedded ui/ files. create checks every key and indexes it by position. get_asset
 * looks a key up exactly and decompresses its Brotli stream afresh on each call. asset_csp_hashes
 * joins the global hashes with those of one page. A failed decode yields nothing rather than
 * partial bytes.
 */
#include "context/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <utility>

namespace brivelta::context {
namespace {

struct DecoderDeleter {
    // Lets the unique_ptr destroy the decoder on every return path.
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The buffer starts at the stream's length and doubles while the decoder asks for more room.
std::optional<std::vector<std::uint8_t>> decode_brotli(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::vector<std::uint8_t> out;
    out.reserve(stream.size());
    // The buffer is sized to the stream, so an empty stream starts with no room at all.
    out.resize(out.capacity());
    std::size_t produced = 0;

    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    for (;;) {
        // Recomputed on each turn because resize may move the buffer.
        std::uint8_t* next_out = out.data() + produced;
        std::size_t available_out = out.size() - produced;
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Example: with a size of 200 and 50 left after the call, 150 bytes have been produced so
        // far.
        produced = out.size() - available_out;
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream mean the entry is not one whole stream.
                if (available_in != 0) return std::nullopt;
                out.resize(produced);
                return out;
            // The 256 floor lets a zero-sized buffer grow; a 100-byte stream's buffer goes 100,
            // 200, 400.
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: out.resize(std::max<std::size_t>(out.size() * 2, 256)); break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the whole stream was given: it ends early
            case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
        }
    }
}

}  // namespace

Result<std::unique_ptr<AssetTable>> AssetTable::create(std::vector<AssetEntry> entries,
                                                       std::vector<CspHash> global_csp_hashes,
                                                       PageCspHashes page_csp_hashes) {
    std::unique_ptr<AssetTable> table(new AssetTable());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view key = entries[i].key;
        // Keys are checked in entry order, so the first bad entry is the one reported.
        if (!key.starts_with('/')) return fail("asset key \"" + std::string(key) + "\" does not begin with \"/\"");
        if (!table->index_.emplace(key, i).second) return fail("asset key \"" + std::string(key) + "\" appears twice");
    }
    // Entries move in only after every key has passed; the index's views point at the key text
    // itself, so this move leaves them valid.
    table->entries_ = std::move(entries);
    table->global_csp_hashes_ = std::move(global_csp_hashes);
    table->page_csp_hashes_ = std::move(page_csp_hashes);
    return table;
}

void AssetTable::setup_assets(platform::AppHandle&) const {}

std::optional<std::vector<std::uint8_t>> AssetTable::get_asset(std::string_view key) const {
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    // Each call decodes again into a fresh vector; nothing is cached.
    return decode_brotli(entries_[found->second].data);
}

std::vector<CspHash> AssetTable::asset_csp_hashes(std::string_view key) const {
    // Starts from a copy of the global hashes, so a key with no page hashes gets only those.
    std::vector<CspHash> hashes = global_csp_hashes_;
    if (const auto page = page_csp_hashes_.find(key); page != page_csp_hashes_.end()) {
        hashes.insert(hashes.end(), page->second.begin(), page->second.end());
    }
    return hashes;
}

}  // namespace brivelta::context
