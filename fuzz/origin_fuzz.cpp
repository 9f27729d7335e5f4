// The origin parser on arbitrary addresses. Beyond "no crash": every origin it gives is
// well formed and parses back to itself; the standard's equivalences hold (surrounding blanks
// and controls, tabs and newlines anywhere, letter case, userinfo, what follows the
// authority); and admission agrees with the origins: only the exact local origin is local and
// only the two site origins are admitted as remote.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "context/admin_addresses.hpp"
#include "context/admission.hpp"
#include "context/grant_table.hpp"
#include "context/origin.hpp"
#include "context/permission_catalogs.hpp"
#include "support/fuzz_check.hpp"

namespace brivelta::fuzz {
namespace {

using context::Origin;

// Renders an optional origin for failure messages.
std::string shown(const std::optional<Origin>& origin) { return origin ? origin->serialize() : "(none)"; }

std::string report(std::string_view address, std::string_view what, const std::optional<Origin>& a,
                   const std::optional<Origin>& b) {
    return escaped(address) + ": " + std::string(what) + ": " + shown(a) + " vs " + shown(b);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Four decimal numbers up to 255 without leading zeros, as IPv4 addresses are serialised.
bool is_dotted_quad(std::string_view host) {
    int parts = 0;
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int value = 0;
        for (const char c : part) {
            if (!is_digit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// The last label (one trailing dot aside) reads as a number: the host must then be IPv4.
bool ends_in_number(std::string_view host) {
    // One trailing dot is dropped first, so "a.1." still ends in the number "1".
    if (host.ends_with('.')) host.remove_suffix(1);
    // With no dot, the whole host is the last label.
    const std::string_view last = host.substr(host.rfind('.') == std::string_view::npos ? 0 : host.rfind('.') + 1);
    if (last.empty()) return false;
    // A bare "0x" counts as a number because the loop then runs over nothing; "0x1g" does not
    // count.
    const bool hex = last.starts_with("0x") || last.starts_with("0X");
    for (const char c : hex ? last.substr(2) : last) {
        if (!(is_digit(c) || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))))) return false;
    }
    return true;
}

// Requires a special scheme (or the shell scheme when shell_allowed), a nonempty host and no port
// equal to the scheme's default. The host is either bracketed lowercase hex with colons, or
// printable lowercase ASCII with none of the listed characters, and in dotted-quad form whenever
// its last label is numeric.
void check_well_formed(std::string_view address, const Origin& origin, bool shell_allowed) {
    const auto detail = [&] { return escaped(address) + " gave " + origin.serialize(); };
    const std::string_view scheme = origin.scheme;
    const bool special = scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
    FUZZ_CHECK(special || (shell_allowed && scheme == context::kShellScheme), detail());
    FUZZ_CHECK(!origin.host.empty(), detail());
    if (origin.host.front() == '[') {
        // "[::]" is the shortest bracketed host, at four characters.
        FUZZ_CHECK(origin.host.back() == ']' && origin.host.size() >= 4, detail());
        for (const char c : std::string_view(origin.host).substr(1, origin.host.size() - 2)) {
            FUZZ_CHECK(is_digit(c) || (c >= 'a' && c <= 'f') || c == ':', detail());
        }
    } else {
        for (const char c : origin.host) {
            const auto u = static_cast<unsigned char>(c);
            // Bytes above 0x7E are refused as well, so such a host holds only printable ASCII.
            FUZZ_CHECK(u > 0x20 && u < 0x7f && !(c >= 'A' && c <= 'Z'), detail());
            FUZZ_CHECK(std::string_view("#%/:<>?@[\\]^|").find(c) == std::string_view::npos, detail());
        }
        // A host such as "example.0x1" ends in a number, so it passes only if it is itself a
        // dotted quad.
        if (ends_in_number(origin.host)) FUZZ_CHECK(is_dotted_quad(origin.host), detail());
    }
    if (origin.port) {
        const bool default_port = (*origin.port == 80 && (scheme == "http" || scheme == "ws")) ||
                                  (*origin.port == 443 && (scheme == "https" || scheme == "wss")) ||
                                  (*origin.port == 21 && scheme == "ftp");
        FUZZ_CHECK(!default_port, detail());
    }
}

// Changes only ASCII letters, so multibyte UTF-8 sequences pass through unchanged.
std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Without the surrounding controls and blanks and without tabs and newlines, as the URL
// standard reads an address before parsing it.
std::string cleaned(std::string_view address) {
    // Every byte up to 0x20 counts as a control or blank; the cast keeps bytes above 0x7F, which
    // are negative as char, from counting.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!address.empty() && blank(address.front())) address.remove_prefix(1);
    while (!address.empty() && blank(address.back())) address.remove_suffix(1);
    std::string out;
    for (const char c : address) {
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

// The two site origins and the local one, for the admission check.
struct Admission {
    // grants is built from the catalogues for the two site addresses, while denied stays empty.
    context::GrantTable grants;
    context::GrantTable denied;
    // The origins that admission results are compared against, each parsed once from a fixed
    // address.
    Origin local = *context::local_origin_of("shell://localhost");
    Origin production = *context::origin_of(context::kAdminProductionAddress);
    Origin development = *context::origin_of(context::kAdminDevelopmentAddress);

    Admission() {
        auto table = context::build_grant_table(context::build_permission_catalogs(),
                                                {context::kAdminProductionAddress, context::kAdminDevelopmentAddress});
        FUZZ_CHECK(table.has_value(), std::string("grant table: ") + table.error().text);
        grants = std::move(*table);
    }

    // Asks whether a main-frame page at address may run command, with the local origin given. Only
    // Admitted counts, and any other decision is a refusal.
    bool admits(std::string_view address, std::string_view command) const {
        const context::AdmissionState state{&grants, &denied, false};
        const auto decision = context::admit_command(state, command, {"main", "main", address}, local);
        return std::holds_alternative<context::Admitted>(decision);
    }
};

void check_admission(std::string_view address, const std::optional<Origin>& origin,
                     const std::optional<Origin>& local_form) {
    static const Admission admission;
    const bool local = local_form && *local_form == admission.local;
    const bool site = origin && (*origin == admission.production || *origin == admission.development);
    const auto detail = [&] {
        return escaped(address) + " origin " + shown(origin) + " local form " + shown(local_form);
    };
    // The notification command must be admitted exactly for the local pages and the two sites.
    FUZZ_CHECK(admission.admits(address, "plugin:notification|notify") == (local || site), detail());
    // An application command without a grant is the local pages' alone; a granted one may
    // reach the sites too, but never another page.
    FUZZ_CHECK(admission.admits(address, "no_such_command") == local, detail());
    // Only a one-way bound is checked for "save_snapshot": it may or may not be granted to the
    // sites, but nowhere else.
    FUZZ_CHECK(!admission.admits(address, "save_snapshot") || local || site, detail());
}

// Resolves the address against bases of several kinds, including "about:blank" and a file address.
// Each resolved origin must be well formed, with the shell scheme not allowed, and must re-parse
// to itself.
void check_relative(std::string_view address, const std::optional<Origin>& absolute) {
    static constexpr std::string_view bases[] = {"https://admin.brivelta.ru/calendar/x", "http://localhost:5173/",
                                                 "ftp://[::1]:2121/a", "about:blank", "file:///tmp/x"};
    for (const std::string_view base : bases) {
        const auto resolved = context::origin_of(address, base);
        if (resolved) {
            check_well_formed(address, *resolved, false);
            FUZZ_CHECK(context::origin_of(resolved->serialize()) == resolved,
                       report(address, "resolved against " + std::string(base) + ", re-parsed", resolved,
                              context::origin_of(resolved->serialize())));
        }
        // A scheme other than the base's starts an absolute address.
        if (absolute && !base.starts_with(absolute->scheme + ":")) {
            FUZZ_CHECK(resolved == absolute, report(address, "against " + std::string(base), resolved, absolute));
        }
    }
}

// Ties the plain parser to the local form: each plain origin must also be the local form, and a
// local form with a special scheme must be the plain origin, so the two differ only on the shell
// scheme. Each equivalence then rewrites the address and compares the results with the unchanged
// ones.
void check(std::string_view address) {
    const auto origin = context::origin_of(address);
    const auto local_form = context::local_origin_of(address);

    if (origin) {
        check_well_formed(address, *origin, false);
        FUZZ_CHECK(context::origin_of(origin->serialize()) == origin,
                   report(address, "re-parsed", origin, context::origin_of(origin->serialize())));
        FUZZ_CHECK(local_form == origin, report(address, "local form", local_form, origin));
    }
    if (local_form) {
        check_well_formed(address, *local_form, true);
        FUZZ_CHECK(
            context::local_origin_of(local_form->serialize()) == local_form,
            report(address, "local form re-parsed", local_form, context::local_origin_of(local_form->serialize())));
        if (local_form->scheme != context::kShellScheme) {
            FUZZ_CHECK(origin == local_form, report(address, "origin of a special local form", origin, local_form));
        }
    }

    // Spaces and the controls 0x01 and 0x1F around the address are stripped before parsing, so the
    // origin must not change.
    const std::string padded = " \x01" + std::string(address) + "\x1f ";
    FUZZ_CHECK(context::origin_of(padded) == origin, report(address, "padded", context::origin_of(padded), origin));
    std::string tabbed(address);
    tabbed.insert(tabbed.size() / 2, "\t\n");
    tabbed.insert(tabbed.size() / 3, "\r");
    FUZZ_CHECK(context::origin_of(tabbed) == origin, report(address, "with tabs", context::origin_of(tabbed), origin));
    FUZZ_CHECK(context::local_origin_of(tabbed) == local_form,
               report(address, "local form with tabs", context::local_origin_of(tabbed), local_form));
    // Scheme and host letters are case-insensitive, and the path, which case may change, is no
    // part of an origin.
    const std::string upper = ascii_upper(address);
    FUZZ_CHECK(context::origin_of(upper) == origin, report(address, "upper case", context::origin_of(upper), origin));
    FUZZ_CHECK(context::local_origin_of(upper) == local_form,
               report(address, "local form upper case", context::local_origin_of(upper), local_form));
    // Skipped when the address ends in a blank or control byte: after adding "/", that byte would
    // no longer be trailing, so it would not be stripped.
    if (!address.empty() && static_cast<unsigned char>(address.back()) > 0x20) {
        const std::string slashed = std::string(address) + "/";
        FUZZ_CHECK(context::origin_of(slashed) == origin,
                   report(address, "with a \"/\" after it", context::origin_of(slashed), origin));
    }
    const std::string clean = cleaned(address);
    // Runs only when the cleaned text starts with the scheme exactly as serialised, so addresses
    // with an uppercase scheme are skipped.
    if (local_form && clean.starts_with(local_form->scheme + "://")) {
        // Userinfo goes where the host begins: after every slash of a special scheme.
        std::size_t host_start = local_form->scheme.size() + 3;
        if (local_form->scheme != context::kShellScheme) {
            while (host_start < clean.size() && (clean[host_start] == '/' || clean[host_start] == '\\')) ++host_start;
        }
        std::string with_user(clean);
        with_user.insert(host_start, "u:p@");
        FUZZ_CHECK(context::local_origin_of(with_user) == local_form,
                   report(address, "with userinfo", context::local_origin_of(with_user), local_form));
    }

    check_admission(address, origin, local_form);
    check_relative(address, origin);
}

}  // namespace
}  // namespace brivelta::fuzz

// The bytes are viewed as text without copying, and the result is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brivelta::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
