#include "context/origin_pattern.hpp"

namespace brivelta::context {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_host_char(char c) { return is_alpha(c) || is_digit(c) || c == '.' || c == '-'; }

}  // namespace

// The literal subset: SCHEME "://" HOST [":" PORT] ["/"], where the host is letters, digits,
// dots and hyphens. Everything else a pattern could say (groups, wildcards, modifiers,
// escapes, credentials, a path, a query) is refused rather than half understood.
Result<OriginPattern> OriginPattern::compile(std::string_view text) {
    auto refuse = [&](std::size_t at, std::string_view why) {
        std::string message =
            "origin pattern \"" + std::string(text) + "\" at " + std::to_string(at) + ": " + std::string(why);
        if (at < text.size()) message += " ('" + std::string(1, text[at]) + "' is not part of a literal origin)";
        return fail(std::move(message));
    };
    std::size_t p = 0;
    while (p < text.size() && is_alpha(text[p])) ++p;
    if (p == 0 || text.substr(p, 3) != "://") return refuse(p, "expected a scheme and \"://\"");
    p += 3;
    std::size_t host_start = p;
    while (p < text.size() && is_host_char(text[p])) ++p;
    if (p == host_start) return refuse(p, "expected a host name");
    if (p < text.size() && text[p] == ':') {
        std::size_t port_start = ++p;
        while (p < text.size() && is_digit(text[p])) ++p;
        if (p == port_start) return refuse(p, "expected a port number");
    }
    if (p < text.size() && text[p] == '/') ++p;
    if (p != text.size()) return refuse(p, "expected the end of the origin");

    auto origin = origin_of(text);
    if (!origin) return refuse(0, "not a valid origin");
    return OriginPattern(std::string(text), std::make_shared<const Origin>(std::move(*origin)));
}

bool OriginPattern::admits(std::string_view address) const {
    auto address_origin = origin_of(address);
    return address_origin && admits(*address_origin);
}

}  // namespace brivelta::context
