/*
 * Decides whether the bridge carries out a page command. The page's address becomes an origin that
 * is classed as local, remote or neither. resolve lets any matching denial refuse outright, then
 * keeps the granted entries whose origin and labels fit the call. admit splits the command into
 * kind, family and name and returns Admitted or Refused. Both public overloads go through admit:
 * one parses the address here, the other takes a page judged once per document.
 */
#include "context/admission.hpp"

#include "context/app_context.hpp"

namespace brivelta::context {
namespace {

// A page is local only when its address has exactly the local origin's scheme, host and port;
// every other page is remote and keeps its own origin (or none) for the pattern tests. The
// local scheme's tuple origin is only ever local: for the URL standard it is opaque.
struct PageOrigin {
    bool local = false;
    const Origin* remote = nullptr;
};

PageOrigin page_origin_of(const PageAddress& page, const Origin& local_origin) {
    // With no origin the page is neither local nor remote, so origin_matches fails for every
    // grant.
    if (!page.origin) return {};
    if (*page.origin == local_origin) return {true, nullptr};
    // A shell-scheme origin other than the local one gets no remote origin, so no remote pattern
    // can admit it.
    return {false, page.origin->scheme == kShellScheme ? nullptr : &*page.origin};
}

bool origin_matches(const GrantOrigin& grant, const PageOrigin& page) {
    if (grant.is_local()) return page.local;
    // A local page never matches a remote grant, even when the pattern would admit its origin.
    return !page.local && page.remote && grant.remote->admits(*page.remote);
}

// A grant without any label patterns matches no call.
bool labels_match(const CommandGrant& grant, const CallFacts& call) {
    for (const LabelPattern& pattern : grant.webview_patterns) {
        if (pattern.matches(call.webview_label)) return true;
    }
    for (const LabelPattern& pattern : grant.window_patterns) {
        if (pattern.matches(call.window_label)) return true;
    }
    return false;
}

const std::vector<CommandGrant>* entry_of(const GrantTable* table, std::string_view command) {
    if (table == nullptr) return nullptr;
    auto found = table->find(command);
    return found == table->end() ? nullptr : &found->second;
}

std::optional<std::vector<CommandGrant>> resolve(const AdmissionState& state, std::string_view command,
                                                 const CallFacts& call, const PageOrigin& page) {
    // Denials are matched by origin alone, with labels ignored: one match refuses the command
    // whatever the grant table says.
    if (const auto* denied = entry_of(state.denied_table, command)) {
        for (const CommandGrant& grant : *denied) {
            if (origin_matches(grant.origin, page)) return std::nullopt;
        }
    }
    const auto* granted = entry_of(state.grant_table, command);
    if (granted == nullptr) return std::nullopt;
    std::vector<CommandGrant> kept;
    for (const CommandGrant& grant : *granted) {
        if (origin_matches(grant.origin, page) && labels_match(grant, call)) kept.push_back(grant);
    }
    // So grants, when present, are never empty.
    if (kept.empty()) return std::nullopt;
    return kept;
}

Admission admit(const AdmissionState& state, std::string_view command, const CallFacts& call, const PageOrigin& page) {
    Admitted admitted;
    constexpr std::string_view kBuiltInPrefix = "plugin:";
    // Example: "plugin:fs|read|x" gives rest "fs|read|x" and bar 2, so family "fs" and name
    // "read"; "plugin:fs" has no bar, so the name stays empty.
    if (command.starts_with(kBuiltInPrefix)) {
        std::string_view rest = command.substr(kBuiltInPrefix.size());
        std::size_t bar = rest.find('|');
        admitted.kind = CommandKind::built_in;
        admitted.family = std::string(rest.substr(0, bar));
        if (bar != std::string_view::npos) {
            std::string_view after = rest.substr(bar + 1);
            admitted.name = std::string(after.substr(0, after.find('|')));
        }
    } else {
        admitted.kind = CommandKind::application;
        admitted.name = std::string(command);
    }
    admitted.grants = resolve(state, command, call, page);

    // The application's own commands need no grant from its own pages while it declares no
    // permissions for them.
    if (admitted.kind == CommandKind::application && page.local && !state.app_acl_defined) return admitted;
    // kChannelFetchCommand is a built-in command (family "__SHELL_CHANNEL__", name "fetch") that
    // is admitted with or without grants.
    if (admitted.grants || command == kChannelFetchCommand) return admitted;
    return Refused{not_allowed_text(command)};
}

}  // namespace

PageAddress PageAddress::of(std::string_view page_url) { return {local_origin_of(page_url)}; }

AdmissionState AdmissionState::of(const AppContext& context) {
    return {&context.grant_table, &context.denied_table, context.app_acl_defined};
}

std::optional<std::vector<CommandGrant>> resolve_grants(const AdmissionState& state, std::string_view command,
                                                        const CallFacts& call, const Origin& local_origin) {
    // Unlike the JudgedCallFacts overload, this parses the address on every call.
    const PageAddress page = PageAddress::of(call.page_url);
    return resolve(state, command, call, page_origin_of(page, local_origin));
}

Admission admit_command(const AdmissionState& state, std::string_view command, const CallFacts& call,
                        const Origin& local_origin) {
    const PageAddress page = PageAddress::of(call.page_url);
    return admit(state, command, call, page_origin_of(page, local_origin));
}

Admission admit_command(const AdmissionState& state, std::string_view command, const JudgedCallFacts& call,
                        const Origin& local_origin) {
    // Only the labels are carried over; page_url stays empty because admit reads the judged page
    // instead.
    const CallFacts labels{call.window_label, call.webview_label, {}};
    return admit(state, command, labels, page_origin_of(call.page, local_origin));
}

std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string plugin_not_found_text(std::string_view family) { return "plugin " + std::string(family) + " not found"; }

}  // namespace brivelta::context
