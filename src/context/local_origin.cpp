/*
 * Turns a request address into asset keys. Query and fragment are cut, scheme and authority
 * dropped, one trailing slash removed and the rest percent-decoded. Four candidate keys are then
 * tried in order against the table, and the first key present answers, with a content type chosen
 * by its extension.
 */
#include "context/local_origin.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "text/percent_decoding.hpp"
#include "text/utf8.hpp"

namespace brivelta::context {
namespace {

bool is_scheme_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// What follows the origin, with its leading separator: "" for "shell://localhost", "/a" for
// "http://shell.localhost/a". A text without a scheme is taken as a path already.
std::string_view path_after_origin(std::string_view address) {
    // A scheme needs a leading letter and only scheme characters before the first colon; "a/b:c"
    // has none and is returned whole as a path.
    const std::size_t colon = address.find(':');
    const bool has_scheme =
        colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(address[0])) != 0 &&
        std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_character);
    if (!has_scheme) return address;
    std::string_view rest = address.substr(colon + 1);
    if (!rest.starts_with("//")) return rest;
    rest.remove_prefix(2);
    const std::size_t path_start = rest.find_first_of("/\\");
    return path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
}

// The request's path without query, fragment, origin, one trailing "/" and one leading "/",
// percent-decoded; "index.html" for the root.
std::string request_path(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    std::string_view path = path_after_origin(address);
    if (path.ends_with('/')) path.remove_suffix(1);
    // Decoding happens after the origin is cut, so a "%2F" in the path becomes a separator that
    // asset_key splits on.
    std::string decoded = text::utf8_with_replacements(text::percent_decode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.starts_with('/')) decoded.erase(0, 1);
    return decoded;
}

// "/" followed by the parts of the path between "/" and "\" separators, joined with "/".
std::string asset_key(std::string_view path) {
    std::string key;
    std::size_t start = 0;
    // Empty segments are skipped, so a//b\c gives "/a/b/c"; ".." stays a segment and only matches
    // a key spelled that way.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            key.push_back('/');
            key.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return key.empty() ? std::string("/") : key;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(
        suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
}

}  // namespace

std::array<std::string, 4> local_asset_candidates(std::string_view address) {
    const std::string path = request_path(address);
    // For ".../about" the keys are "/about", "/about.html", "/about/index.html" and "/index.html".
    return {asset_key(path), asset_key(path + ".html"), asset_key(path + "/index.html"), asset_key("index.html")};
}

std::optional<LocalResponse> serve_local_request(const AssetTable& assets, std::string_view address) {
    // The temporary array lives through the whole loop, so each key can be moved into the
    // response; the content type is taken before that move.
    for (std::string& key : local_asset_candidates(address)) {
        if (auto body = assets.get_asset(key)) {
            LocalResponse response;
            response.content_type = content_type_for(key);
            response.key = std::move(key);
            response.body = std::move(*body);
            return response;
        }
    }
    return std::nullopt;
}

std::string_view content_type_for(std::string_view key) {
    struct Type {
        std::string_view extension;
        std::string_view content_type;
    };
    static constexpr Type types[] = {
        {".html", "text/html"},        {".htm", "text/html"},      {".svg", "image/svg+xml"},
        {".css", "text/css"},          {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".json", "application/json"}, {".png", "image/png"},      {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".gif", "image/gif"},      {".webp", "image/webp"},
        {".ico", "image/x-icon"},      {".woff", "font/woff"},     {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},          {".txt", "text/plain"},     {".wasm", "application/wasm"},
    };
    // The first extension that ends the key, ignoring case, wins: "LOGO.PNG" gets "image/png", and
    // no match gives "application/octet-stream".
    for (const Type& type : types) {
        if (ends_with_ignoring_case(key, type.extension)) return type.content_type;
    }
    return "application/octet-stream";
}

}  // namespace brivelta::context
