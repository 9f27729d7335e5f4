/*
 * Sorts a navigation by its lower-cased scheme. http, https and shell addresses load only when
 * their parsed origin is http(s) or the local origin, about: loads only blank and srcdoc, and
 * blob: is judged by the address it wraps. tel and mailto go to the desktop only on a user click,
 * and everything else is ignored.
 */
#include "context/navigation_policy.hpp"

#include <string>

namespace brivelta::context {
namespace {

// Unlike the origin parser it does not demand a leading letter: "Mailto:x" gives "mailto", while a
// text with no colon, or a stray character before it, gives "".
std::string lower_scheme(std::string_view address) {
    std::string scheme;
    for (const char c : address) {
        if (c == ':') return scheme;
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '-' || c == '.';
        if (!allowed) break;
        scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return {};
}

bool is_web_or_local(std::string_view address, const Origin& local_origin) {
    const auto origin = local_origin_of(address);
    if (!origin) return false;
    return origin->scheme == "http" || origin->scheme == "https" || *origin == local_origin;
}

}  // namespace

NavigationVerdict judge_navigation(const NavigationFacts& facts, const Origin& local_origin) {
    const std::string_view address = facts.address;
    const std::string scheme = lower_scheme(address);
    if (scheme == "http" || scheme == "https" || scheme == kShellScheme) {
        return is_web_or_local(address, local_origin) ? NavigationVerdict::load : NavigationVerdict::ignore;
    }
    if (scheme == "about") {
        const std::string_view rest = address.substr(scheme.size() + 1);
        // Compared exactly, so "about:blank#top" or "about:Blank" is ignored.
        return rest == "blank" || rest == "srcdoc" ? NavigationVerdict::load : NavigationVerdict::ignore;
    }
    if (scheme == "blob") {
        return is_web_or_local(address.substr(scheme.size() + 1), local_origin) ? NavigationVerdict::load
                                                                                : NavigationVerdict::ignore;
    }
    if (scheme == "tel" || scheme == "mailto") {
        return facts.user_clicked_link ? NavigationVerdict::hand_to_desktop : NavigationVerdict::ignore;
    }
    return NavigationVerdict::ignore;
}

}  // namespace brivelta::context
