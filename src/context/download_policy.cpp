/*
 * Judges a download in three steps. The document's origin must equal the origin of one of the
 * given administration addresses, and a top-level navigation is then accepted outright. Otherwise
 * the file's own origin, once a blob: wrapper is removed, must equal the document's; an address
 * without an origin never matches.
 */
#include "context/download_policy.hpp"

#include <algorithm>
#include <optional>

#include "context/admin_addresses.hpp"
#include "context/production_address.hpp"
#include "context/origin.hpp"

namespace brivelta::context {
namespace {

// A blob: address belongs to the origin of the address it wraps ("blob:https://host/uuid").
std::optional<Origin> source_origin(std::string_view address) {
    constexpr std::string_view blob = "blob:";
    if (address.size() > blob.size()) {
        std::string scheme(address.substr(0, blob.size()));
        std::ranges::transform(scheme, scheme.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
        if (scheme == blob) address.remove_prefix(blob.size());
    }
    return origin_of(address);
}

}  // namespace

std::vector<std::string_view> admin_site_addresses(bool development_build) {
    if (development_build) return {kAdminDevelopmentAddress, production_address()};
    return {production_address()};
}

DownloadVerdict judge_download(const DownloadFacts& facts, std::span<const std::string_view> admin_addresses) {
    const auto document = origin_of(facts.document_address);
    if (!document) return DownloadVerdict::not_admin_site;
    const bool admin = std::ranges::any_of(admin_addresses, [&](std::string_view address) {
        const auto site = origin_of(address);
        return site && *site == *document;
    });
    if (!admin) return DownloadVerdict::not_admin_site;
    if (facts.top_level_navigation) return DownloadVerdict::accept;
    const auto source = source_origin(facts.download_address);
    // A data: address or one that does not parse has no origin, so it ends as foreign_source.
    return source && *source == *document ? DownloadVerdict::accept : DownloadVerdict::foreign_source;
}

}  // namespace brivelta::context
