/*
 * Test helpers: brotli compresses a text at quality 5 with the default window, text_of turns
 * decoded bytes into a string, and FixtureTable builds an AssetTable over the vectors it keeps.
 * The table borrows those bytes, and table is declared after files, so it is destroyed first.
 */
#pragma once
// Small asset tables built in the test from texts compressed on the spot.

#include <brotli/encode.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.hpp"

namespace brivelta::testing {

inline std::vector<std::uint8_t> brotli(std::string_view text) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    // size goes in as the buffer's capacity and comes back as the compressed length used by
    // resize.
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                               reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data())) {
        throw std::runtime_error("brotli encoder failed");
    }
    out.resize(size);
    return out;
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Owns the stored bytes that the table borrows.
struct FixtureTable {
    struct File {
        std::string key;
        std::vector<std::uint8_t> stored;
    };
    std::vector<File> files;
    std::unique_ptr<context::AssetTable> table;

    explicit FixtureTable(std::vector<File> stored_files) : files(std::move(stored_files)) {
        std::vector<context::AssetEntry> entries;
        for (const File& file : files) entries.push_back({file.key, file.stored});
        auto created = context::AssetTable::create(std::move(entries));
        // A refused key list throws with the table's own error text.
        if (!created) throw std::runtime_error(created.error().text);
        table = std::move(*created);
    }
};

}  // namespace brivelta::testing
