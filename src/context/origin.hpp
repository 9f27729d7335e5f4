#pragma once
// The origin of a page address, computed the way the WHATWG URL standard computes it for the
// special schemes (http, https, ws, wss, ftp). The parser fails closed: for any input it gives
// the standard's tuple origin or nothing. "Nothing" covers a parse failure, an opaque origin
// (file, blob, data and every other non-special scheme) and the cases this parser does not
// implement (non-ASCII or Punycode hosts). No origin is ever local and no pattern admits it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivelta::context {

struct Origin {
    std::string scheme;                 // lower case, without ":"
    std::string host;                   // serialised: a lower-case domain, dotted IPv4 or "[v6]"
    std::optional<std::uint16_t> port;  // nothing for the scheme's default port

    // "scheme://host" with ":port" when the port is not the default.
    std::string serialize() const;

    friend bool operator==(const Origin&, const Origin&) = default;
};

// The tuple origin of an absolute address.
std::optional<Origin> origin_of(std::string_view address);

// The same for an address resolved against a base address, as a document resolves a relative
// reference. Page addresses are always absolute; this form lets conformance data that names a
// base be checked against the same parser.
std::optional<Origin> origin_of(std::string_view address, std::string_view base);

// The backend's own scheme for the local origin. The URL standard gives a non-special scheme
// an opaque origin, so the local origin "shell://localhost" is compared on scheme, host and
// port instead: for this one scheme the authority after "//" is parsed like a special
// scheme's host and port (no default port).
inline constexpr std::string_view kShellScheme = "shell";

// origin_of, and in addition a tuple origin for "shell://host[:port]" addresses.
std::optional<Origin> local_origin_of(std::string_view address);

}  // namespace brivelta::context
