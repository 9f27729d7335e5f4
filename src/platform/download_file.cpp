#include "platform/download_file.hpp"

#include <string>

#include "platform/os/os.hpp"

namespace brivelta::platform {
namespace {

constexpr std::size_t kMaxNameBytes = 255;
// Enough for any folder a person fills by hand; beyond it something is wrong.
constexpr unsigned kMaxNumber = 9999;

bool is_blank_or_dot(char c) { return c == ' ' || c == '.'; }

// Characters no file name may hold here or on Windows, and control characters.
bool is_reserved(unsigned char c) {
    if (c < 0x20 || c == 0x7f) return true;
    switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
        case '\\':
        case '/': return true;
        default: return false;
    }
}

// The longest prefix of text within bytes that does not end inside a UTF-8 sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

struct Parts {
    std::string_view stem;
    std::string_view extension;  // with its dot, or empty
};

// The extension is the last dot's part, and ".tar" before it as well; a name that is only an
// extension ("x.") or starts with its only dot has none.
Parts split(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {name, {}};
    std::size_t start = dot;
    if (const auto tar = name.substr(0, dot); tar.size() > 4 && tar.ends_with(".tar")) start = dot - 4;
    return {name.substr(0, start), name.substr(start)};
}

// stem + middle + extension within the byte limit: the stem gives way first, then the
// extension (an absurdly long one).
std::string fit(std::string_view stem, std::string_view middle, std::string_view extension) {
    if (middle.size() + extension.size() >= kMaxNameBytes) extension = utf8_prefix(extension, kMaxNameBytes / 4);
    stem = utf8_prefix(stem, kMaxNameBytes - middle.size() - extension.size());
    std::string out(stem);
    out += middle;
    out += extension;
    return out;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    // Only the last component names the file; a folder part could lead anywhere.
    if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
        suggested.remove_prefix(slash + 1);
    }
    std::string name;
    name.reserve(suggested.size());
    for (const char c : suggested) name.push_back(is_reserved(static_cast<unsigned char>(c)) ? '_' : c);
    std::string_view trimmed = name;
    while (!trimmed.empty() && is_blank_or_dot(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && is_blank_or_dot(trimmed.back())) trimmed.remove_suffix(1);
    if (trimmed.empty()) return "download";
    const Parts parts = split(trimmed);
    return fit(parts.stem, {}, parts.extension);
}

std::string numbered_file_name(std::string_view name, unsigned n) {
    const Parts parts = split(name);
    if (n == 0) return fit(parts.stem, {}, parts.extension);
    return fit(parts.stem, " (" + std::to_string(n) + ")", parts.extension);
}

Result<std::filesystem::path> reserve_download_file(const std::filesystem::path& folder, std::string_view suggested) {
    const std::string name = safe_download_name(suggested);
    for (unsigned n = 0; n <= kMaxNumber; ++n) {
        const auto candidate = folder / numbered_file_name(name, n);
        auto created = os::create_new_file(candidate);
        if (!created) return std::unexpected(created.error());
        if (*created == os::NewFile::created) return candidate;
    }
    return fail("every name from " + name + " to " + numbered_file_name(name, kMaxNumber) + " is taken in " +
                folder.string());
}

}  // namespace brivelta::platform
