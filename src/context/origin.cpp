// Origins of page addresses, following the URL standard's basic parser only as far as the
// origin depends on it: scheme, authority, host and port. Path, query and fragment cannot make
// a special URL fail, so they are not parsed. Every branch this parser does not implement
// answers "no origin", which admits nothing.

#include "context/origin.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/percent_decoding.hpp"

namespace brivelta::context {
namespace {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Expects a hex digit; each caller checks is_ascii_hex before calling it.
constexpr unsigned hex_value(char c) {
    if (is_ascii_digit(c)) return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>(to_lower(c) - 'a' + 10);
}

// Only schemes with a default port are parsed for an origin here; file is special but has none, so
// its origin stays opaque.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_special(std::string_view scheme) { return default_port(scheme).has_value() || scheme == "file"; }

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::string preprocess(std::string_view input) {
    // Any byte up to 0x20 counts, tested through an unsigned cast so bytes above 0x7f are never
    // trimmed.
    auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
    std::string out;
    out.reserve(input.size());
    for (char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

// The lower-cased scheme and the text after its ":", or nothing when the input has no scheme.
struct SchemeSplit {
    std::string scheme;
    std::string_view rest;
};
std::optional<SchemeSplit> split_scheme(std::string_view input) {
    if (input.empty() || !is_ascii_alpha(input.front())) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < input.size(); ++i) {
        char c = input[i];
        if (c == ':') return SchemeSplit{std::move(scheme), input.substr(i + 1)};
        if (!(is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.')) break;
        scheme.push_back(to_lower(c));
    }
    return std::nullopt;
}

// The outcome of host parsing: failure and "not implemented" both give no origin, but are kept
// apart for clarity.
enum class HostError { failure, unsupported };

// When error is set, host is empty and the caller gives no origin.
struct HostResult {
    std::string host;
    std::optional<HostError> error;
};

HostResult host_failure() { return {{}, HostError::failure}; }
HostResult host_unsupported() { return {{}, HostError::unsupported}; }

// IPv4 number: decimal, "0x" hexadecimal or "0" octal. Values past 2^32 saturate, which every
// caller refuses as too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned radix = 10;
    // A bare "0x" leaves no digits and so reads as 0; a single "0" stays decimal.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        radix = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    // Saturating at 2^40 keeps the multiplication from overflowing; the cap still exceeds
    // parse_ipv4's 2^32 limit, so a saturated value is refused.
    constexpr std::uint64_t cap = std::uint64_t{1} << 40;
    for (char c : text) {
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex(c)) digit = hex_value(c);
        else if (radix == 10 && is_ascii_digit(c)) digit = static_cast<unsigned>(c - '0');
        else if (radix == 8 && c >= '0' && c <= '7') digit = static_cast<unsigned>(c - '0');
        else return std::nullopt;
        value = value * radix + digit;
        if (value > cap) value = cap;
    }
    return value;
}

// Always at least one part: "" gives [""], "a." gives ["a", ""] and "a..b" gives ["a", "", "b"].
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool ends_in_number(std::string_view domain) {
    auto parts = split_dots(domain);
    // One trailing dot is ignored, as in "1.2.3.4."; a domain of just "." ends in an empty part
    // and is no number.
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    bool all_digits = !last.empty();
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    // "example.com" ends in a word and "a.0x1f" in a hex number; "foo.09" counts as a number but
    // then fails parse_ipv4, since 9 is no octal digit.
    return all_digits || parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view text) {
    auto parts = split_dots(text);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (auto part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    // Every number but the last must fit a byte.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xff);
        if (shift != 0) out.push_back('.');
    }
    return out;
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view text) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    auto at = [&](std::size_t i) -> char { return i < text.size() ? text[i] : '\0'; };
    auto eof = [&] { return p >= text.size(); };
    if (at(p) == ':') {
        // A leading colon must be part of "::"; compress records the piece index at which the
        // pieces read after "::" begin, so they can be moved to the end later.
        if (at(p + 1) != ':' || p + 1 >= text.size()) return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (!eof()) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            // A second "::" fails. A single ':' here is the second colon of "::", because the
            // first was consumed after the previous piece.
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // At most four hex digits per piece; in "12345" the fifth digit is then neither ':' nor
        // '.', which fails below.
        while (length < 4 && !eof() && is_ascii_hex(at(p))) {
            value = value * 16 + hex_value(at(p));
            ++p;
            ++length;
        }
        // A dot after digits means an embedded IPv4 address. The pointer rewinds to read those
        // digits again as decimal, and at most six pieces may precede it, since it fills two.
        if (!eof() && at(p) == '.') {
            if (length == 0) return std::nullopt;
            p -= length;
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (!eof()) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) ++p;
                    else return std::nullopt;
                }
                if (eof() || !is_ascii_digit(at(p))) return std::nullopt;
                while (!eof() && is_ascii_digit(at(p))) {
                    unsigned number = static_cast<unsigned>(at(p) - '0');
                    // A leading zero fails: in "01" the first digit 0 refuses any digit after it.
                    if (!ipv4_piece) ipv4_piece = number;
                    else if (*ipv4_piece == 0) return std::nullopt;
                    else ipv4_piece = *ipv4_piece * 10 + number;
                    if (*ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            // Exactly four numbers are needed, and the embedded address must end the text.
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (!eof() && at(p) == ':') {
            ++p;
            // A colon after a piece needs something after it, so "1:" fails.
            if (eof()) return std::nullopt;
        } else if (!eof()) {
            return std::nullopt;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress) {
        // The pieces read after "::" are swapped to the end. "1::2" has compress 2 and piece 3, so
        // one swap moves piece 2 to index 7, giving 1:0:0:0:0:0:0:2.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces is compressed to "::".
    std::size_t best_start = 8, best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore0 = false;
    // For [1,0,0,2,0,0,0,3] the chosen run starts at 4, so the output is "[1:0:0:2::3]", with the
    // earlier two-zero run printed in full.
    for (std::size_t i = 0; i < 8; ++i) {
        // ignore0 skips the zero pieces of the compressed run; the first non-zero piece ends it.
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
            // At index 0 no earlier piece has written a colon, so "::" is written whole;
            // [0,0,0,0,0,0,0,1] gives "[::1]".
            out += (i == 0) ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::string piece;
        unsigned v = address[i];
        // Lower-case hex without leading zeros; a zero piece prints as "0".
        do {
            piece.insert(piece.begin(), digits[v & 0xf]);
            v >>= 4;
        } while (v != 0);
        out += piece;
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
    return out;
}

bool is_forbidden_domain_code_point(unsigned char c) {
    if (c <= 0x1f || c == 0x7f) return true;
    switch (c) {
        case ' ':
        case '#':
        case '%':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|': return true;
        default: return false;
    }
}

// The host parser for special schemes.
HostResult parse_host(std::string_view text) {
    if (!text.empty() && text.front() == '[') {
        // A "[" needs a closing "]" at the end; the address inside is serialized again in its
        // compressed form.
        if (text.size() < 2 || text.back() != ']') return host_failure();
        auto address = parse_ipv6(text.substr(1, text.size() - 2));
        if (!address) return host_failure();
        return {serialize_ipv6(*address), std::nullopt};
    }
    // Decoding comes first, so "%41" is checked as "a", and "a%2Fb" fails on its decoded "/".
    std::string domain = text::percent_decode(text);
    // Beyond ASCII the standard maps the domain through IDNA, which this parser leaves out.
    for (char& c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) return host_unsupported();
        c = to_lower(c);
    }
    // A Punycode label would be decoded and validated by IDNA: not implemented either.
    for (auto label : split_dots(domain)) {
        // Checked after lower-casing, so "XN--" labels are caught as well.
        if (label.starts_with("xn--")) return host_unsupported();
    }
    if (domain.empty()) return host_failure();
    for (char c : domain) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return host_failure();
    }
    if (ends_in_number(domain)) {
        auto address = parse_ipv4(domain);
        if (!address) return host_failure();
        return {serialize_ipv4(*address), std::nullopt};
    }
    return {std::move(domain), std::nullopt};
}

// The authority after the slashes: it ends at "/", "?", "#" (and "\" for special schemes);
// credentials end at its last "@"; the host ends at the first ":" outside brackets.
std::optional<Origin> parse_authority(std::string scheme, std::string_view rest, bool backslash_ends) {
    // A backslash ends the authority only for special schemes; shell: addresses pass false.
    std::size_t end = rest.find_first_of(backslash_ends ? std::string_view("/?#\\") : std::string_view("/?#"));
    std::string_view authority = rest.substr(0, end);
    // Credentials end at the last "@", so "a@b@host" has the host "host".
    std::size_t at = authority.rfind('@');
    std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    bool in_brackets = false;
    std::size_t colon = std::string_view::npos;
    for (std::size_t i = 0; i < host_port.size(); ++i) {
        char c = host_port[i];
        // A colon inside brackets belongs to an IPv6 address, not to the port.
        if (c == '[') in_brackets = true;
        else if (c == ']') in_brackets = false;
        else if (c == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    std::string_view host_text = host_port.substr(0, colon);
    if (host_text.empty()) return std::nullopt;
    HostResult host = parse_host(host_text);
    if (host.error) return std::nullopt;

    Origin origin{std::move(scheme), std::move(host.host), std::nullopt};
    if (colon != std::string_view::npos) {
        std::string_view port_text = host_port.substr(colon + 1);
        std::uint32_t port = 0;
        for (char c : port_text) {
            if (!is_ascii_digit(c)) return std::nullopt;
            port = port * 10 + static_cast<std::uint32_t>(c - '0');
            // Only digits are allowed and values above 65535 fail; checking inside the loop keeps
            // the number from overflowing.
            if (port > 65535) return std::nullopt;
        }
        if (!port_text.empty() && default_port(origin.scheme) != port) {
            origin.port = static_cast<std::uint16_t>(port);
        }
    }
    return origin;
}

constexpr bool is_slash(char c) { return c == '/' || c == '\\'; }

// Any run of slashes and backslashes is skipped, so "http:a" and "http:\\a" both have the host
// "a".
std::string_view skip_slashes(std::string_view text) {
    while (!text.empty() && is_slash(text.front())) text.remove_prefix(1);
    return text;
}

// A base address as far as resolving a relative reference needs it.
struct Base {
    std::string scheme;
    std::optional<Origin> origin;  // special schemes only
    bool opaque_path = false;
};

std::optional<Origin> absolute_origin(const std::string& input, bool shell_scheme_allowed);

std::optional<Base> parse_base(std::string_view text) {
    std::string input = preprocess(text);
    auto split = split_scheme(input);
    if (!split) return std::nullopt;
    Base base;
    base.scheme = split->scheme;
    base.opaque_path = !is_special(base.scheme) && !split->rest.starts_with('/');
    if (default_port(base.scheme)) {
        base.origin = absolute_origin(input, false);
        // A special base whose authority does not parse fails the whole resolution.
        if (!base.origin) return std::nullopt;
    }
    return base;
}

// A reference resolved against a special base: two slashes start a new authority, anything
// else keeps the base's host and port.
std::optional<Origin> relative_origin(const Base& base, std::string_view reference) {
    if (reference.size() >= 2 && is_slash(reference[0]) && is_slash(reference[1])) {
        return parse_authority(base.scheme, skip_slashes(reference), true);
    }
    // Anything else, such as "page?q" or "/x", keeps the base's origin.
    return base.origin;
}

std::optional<Origin> absolute_origin(const std::string& input, bool shell_scheme_allowed) {
    auto split = split_scheme(input);
    if (!split) return std::nullopt;
    if (default_port(split->scheme)) {
        return parse_authority(std::move(split->scheme), skip_slashes(split->rest), true);
    }
    // shell: is read only when allowed and followed directly by "//"; its slashes are not skipped
    // further, and a backslash stays inside the authority.
    if (shell_scheme_allowed && split->scheme == kShellScheme && split->rest.starts_with("//")) {
        return parse_authority(std::move(split->scheme), split->rest.substr(2), false);
    }
    // file, blob and every other scheme: an opaque origin.
    return std::nullopt;
}

}  // namespace

std::string Origin::serialize() const {
    std::string out;
    out.append(scheme).append("://").append(host);
    if (port) out.append(":").append(std::to_string(*port));
    return out;
}

// Never yields a shell: origin; local_origin_of differs only in admitting it.
std::optional<Origin> origin_of(std::string_view address) { return absolute_origin(preprocess(address), false); }

std::optional<Origin> local_origin_of(std::string_view address) { return absolute_origin(preprocess(address), true); }

std::optional<Origin> origin_of(std::string_view address, std::string_view base_address) {
    auto base = parse_base(base_address);
    if (!base) return std::nullopt;
    std::string input = preprocess(address);
    auto split = split_scheme(input);
    if (!split) {
        // A reference without a scheme takes the base's; only a special base has an origin.
        if (base->opaque_path || !base->origin) return std::nullopt;
        return relative_origin(*base, input);
    }
    if (base->origin && split->scheme == base->scheme) return relative_origin(*base, split->rest);
    // Otherwise the reference is parsed on its own, never as shell:.
    return absolute_origin(input, false);
}

}  // namespace brivelta::context
