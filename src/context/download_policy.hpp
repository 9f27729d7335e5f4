#pragma once
// Which downloads the window accepts. Only the administration site may put files into the
// user's download folder: a foreign page, or a foreign frame inside the site's page, gets
// nothing written. The desktop backend asks this for every download its web view starts.

#include <span>
#include <string_view>
#include <vector>

namespace brivelta::context {

// The administration site's addresses this build admits downloads from: the production
// address, and the development address in a development build.
std::vector<std::string_view> admin_site_addresses(bool development_build);

struct DownloadFacts {
    std::string_view document_address;  // the window's committed top-level document
    std::string_view download_address;  // what is being downloaded
    // The window's own top-level navigation turned into this download (a link or redirect to
    // a file); false for a download a frame started itself (a download link, a frame's load).
    bool top_level_navigation = false;
};

enum class DownloadVerdict {
    accept,
    not_admin_site,  // the window shows another site, the start page or no page at all
    foreign_source,  // the file comes from another origin than the site's document: a frame's
};

// Accepted when the document is the administration site, and the file is either where the
// window itself was sent or of the document's own origin (blob: addresses by the origin they
// name; data: addresses have none, so nobody can tell which frame made them).
DownloadVerdict judge_download(const DownloadFacts& facts, std::span<const std::string_view> admin_addresses);

}  // namespace brivelta::context
