#include "context/admission.hpp"

#include "context/app_context.hpp"

namespace brivelta::context {
namespace {

// A page is local only when its address has exactly the local origin's scheme, host and port;
// every other page is remote and keeps its own origin (or none) for the pattern tests.
struct PageOrigin {
    bool local = false;
    std::optional<Origin> remote;
};

PageOrigin page_origin_of(std::string_view page_url, const Origin& local_origin) {
    if (auto origin = local_origin_of(page_url); origin && *origin == local_origin) return {true, std::nullopt};
    return {false, origin_of(page_url)};
}

bool origin_matches(const GrantOrigin& grant, const PageOrigin& page) {
    if (grant.is_local()) return page.local;
    return !page.local && page.remote && grant.remote->admits(*page.remote);
}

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
    auto found = table->find(std::string(command));
    return found == table->end() ? nullptr : &found->second;
}

std::optional<std::vector<CommandGrant>> resolve(const AdmissionState& state, std::string_view command,
                                                 const CallFacts& call, const PageOrigin& page) {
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
    if (kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace

AdmissionState AdmissionState::of(const AppContext& context) {
    return {&context.grant_table, &context.denied_table, context.app_acl_defined};
}

std::optional<std::vector<CommandGrant>> resolve_grants(const AdmissionState& state, std::string_view command,
                                                        const CallFacts& call, const Origin& local_origin) {
    return resolve(state, command, call, page_origin_of(call.page_url, local_origin));
}

Admission admit_command(const AdmissionState& state, std::string_view command, const CallFacts& call,
                        const Origin& local_origin) {
    const PageOrigin page = page_origin_of(call.page_url, local_origin);
    Admitted admitted;
    constexpr std::string_view kBuiltInPrefix = "plugin:";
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
    if (admitted.grants || command == kChannelFetchCommand) return admitted;
    return Refused{not_allowed_text(command)};
}

std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string plugin_not_found_text(std::string_view family) { return "plugin " + std::string(family) + " not found"; }

}  // namespace brivelta::context
