#pragma once
// The answer of the local origin to one request of the window's web view: the request's path
// becomes an asset key, with fallbacks that end at the start page. Only keys of the embedded
// table are ever looked up, so no request can name anything outside it.
// The same steps serve the local origin as the desktop backend names it ("shell://localhost")
// and as an "http://shell.localhost" origin.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.hpp"

namespace brivelta::context {

struct LocalResponse {
    std::string key;  // the asset that answered
    std::vector<std::uint8_t> body;
    std::string_view content_type;
    int status = 200;
};

// The asset keys a request address is looked up under, in the order they are tried: the path
// itself, the path with ".html", the path with "/index.html", and "/index.html".
std::array<std::string, 4> local_asset_candidates(std::string_view address);

// The first candidate that the table holds and that decodes; nothing only when even the start
// page does not decode.
std::optional<LocalResponse> serve_local_request(const AssetTable& assets, std::string_view address);

// The content type of an asset by the extension of its key.
std::string_view content_type_for(std::string_view key);

}  // namespace brivelta::context
