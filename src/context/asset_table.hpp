#pragma once
// The files of ui/, compressed into the program when it is built and served to its window from
// the local origin. The table borrows the keys and the compressed bytes, which are constants of
// the program, and never changes, so any thread may read it at any time without a lock.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/result.hpp"

namespace brivelta::platform {
class AppHandle;
}

namespace brivelta::context {

// One embedded file: its key is its path within ui/ with a leading "/" ("/index.html"), its
// data one Brotli stream of the whole file.
struct AssetEntry {
    std::string_view key;
    std::span<const std::uint8_t> data;
};

// A content-security hash source for script or style elements.
struct CspHash {
    enum class Kind { script, style };
    Kind kind = Kind::script;
    std::string_view text;
};

using PageCspHashes = std::map<std::string_view, std::vector<CspHash>, std::less<>>;

class AssetTable {
public:
    // Fails when a key does not begin with "/" or appears twice. The entries keep their order.
    static Result<std::unique_ptr<AssetTable>> create(std::vector<AssetEntry> entries,
                                                      std::vector<CspHash> global_csp_hashes = {},
                                                      PageCspHashes page_csp_hashes = {});

    // Nothing to prepare: the table is complete once built. Called once at the first event.
    void setup_assets(platform::AppHandle& app) const;

    // The decoded bytes of the entry whose key equals key exactly (no case folding, no "/"
    // added); nothing when there is no such entry or its bytes are not one whole Brotli stream.
    std::optional<std::vector<std::uint8_t>> get_asset(std::string_view key) const;

    // Every entry in stored order, with its compressed bytes.
    std::span<const AssetEntry> iter_assets() const { return entries_; }

    // The hashes for every page followed by those of the page with this key.
    std::vector<CspHash> asset_csp_hashes(std::string_view key) const;

private:
    AssetTable() = default;

    std::vector<AssetEntry> entries_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::vector<CspHash> global_csp_hashes_;
    PageCspHashes page_csp_hashes_;
};

}  // namespace brivelta::context
