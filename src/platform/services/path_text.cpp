/*
 * Splits paths on "/" alone and rebuilds them as texts. normalize is the step that join and
 * resolve both end in, extname works on what basename gives, and basename and dirname share the
 * trimming of trailing slashes.
 */
#include "platform/services/path_text.hpp"

#include <vector>

namespace brivelta::platform::services::path_text {
namespace {

std::string_view without_trailing_slashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    const bool absolute = is_absolute(path);
    const bool trailing = path.back() == '/';
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    // The <= lets the loop visit the empty piece after a final "/", and it ends once at passes the
    // end; empty and "." pieces are dropped.
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            // Relative "../a/../.." keeps its leading "..", pops "a", and stacks the last ".."
            // onto the first, giving "../.."; in "/.." the ".." is dropped, giving "/".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);  // a relative path may climb; the root has no parent
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    if (out.empty()) return absolute ? "/" : ".";
    // The trailing slash is kept for "a/b/" but not added to the root.
    if (trailing && out != "/") out += '/';
    return out;
}

std::string join(std::span<const std::string> parts) {
    std::string joined;
    for (const std::string& part : parts) {
        // Empty parts add no slash, and a later absolute part is appended rather than restarting:
        // {"a", "", "/b"} gives "a//b", normalized to "a/b".
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view working_folder) {
    std::string resolved;
    // Reads right to left until the text starts with "/": {"/x", "y", "/z", "w"} stops at "/z/w"
    // and never reads "y" or "/x".
    for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(resolved); ++it) {
        if (it->empty()) continue;
        resolved = resolved.empty() ? *it : *it + "/" + resolved;
    }
    if (!is_absolute(resolved)) {
        resolved = resolved.empty() ? std::string(working_folder) : std::string(working_folder) + "/" + resolved;
    }
    std::string normal = normalize(resolved);
    // normalize keeps a trailing slash; resolve drops it except for the root.
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string basename(std::string_view path, std::string_view ext) {
    path = without_trailing_slashes(path);
    if (path == "/") return "";
    const std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The ending is removed only if something stays: basename("a.txt", ".txt") is "a", but
    // basename(".txt", ".txt") is ".txt".
    if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) base.remove_suffix(ext.size());
    return std::string(base);
}

std::string dirname(std::string_view path) {
    if (path.empty()) return ".";
    path = without_trailing_slashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // Trims again so that "a//b" gives "a"; an empty parent means the last slash was the leading
    // one, as in "/a".
    std::string_view parent = without_trailing_slashes(path.substr(0, slash));
    if (parent.empty()) return "/";
    return std::string(parent);
}

std::string extname(std::string_view path) {
    const std::string base = basename(path);
    const std::size_t dot = base.rfind('.');
    // ".." has its last dot at 1, not 0, so it needs its own check; "a." gives ".".
    if (dot == std::string::npos || dot == 0 || base == "..") return "";
    return base.substr(dot);
}

}  // namespace brivelta::platform::services::path_text
