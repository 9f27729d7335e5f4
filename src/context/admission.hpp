#pragma once
// Which page commands the command bridge carries out. The bridge calls admit_command for every
// command that carries its per-run key, with the facts of the call and the backend's local
// origin; after dispatch it uses the *_not_found texts for commands nobody knows.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "context/grant_table.hpp"
#include "context/origin.hpp"

namespace brivelta::context {

struct AppContext;

// The bridge's own command for fetching a response channel's data; it needs no grant.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__SHELL_CHANNEL__|fetch";

// The tables admission decides by. A view: it borrows them from the context, which must
// outlive it.
struct AdmissionState {
    const GrantTable* grant_table = nullptr;
    const GrantTable* denied_table = nullptr;
    bool app_acl_defined = false;

    static AdmissionState of(const AppContext& context);
};

struct CallFacts {
    std::string_view window_label;
    std::string_view webview_label;
    std::string_view page_url;  // the page's committed address
};

// What admission reads of a page's address: its origin, with the local scheme's tuple origin
// (local_origin_of). A document's committed address is fixed for its life, so the bridge
// computes this once per document instead of parsing the address on every call.
struct PageAddress {
    std::optional<Origin> origin;

    static PageAddress of(std::string_view page_url);
};

// The same call with its page's address already judged.
struct JudgedCallFacts {
    std::string_view window_label;
    std::string_view webview_label;
    const PageAddress& page;
};

// The grants of the command that match the call, in table order, or nothing.
std::optional<std::vector<CommandGrant>> resolve_grants(const AdmissionState& state, std::string_view command,
                                                        const CallFacts& call, const Origin& local_origin);

enum class CommandKind { application, built_in };

struct Admitted {
    CommandKind kind = CommandKind::application;
    std::string family;  // built-in: the text after "plugin:" up to the first "|"
    std::string name;    // built-in: the text after that "|" up to the next; else the command
    std::optional<std::vector<CommandGrant>> grants;  // what resolve_grants gave
};

struct Refused {
    std::string message;  // the text the page's promise is rejected with
};

using Admission = std::variant<Admitted, Refused>;

Admission admit_command(const AdmissionState& state, std::string_view command, const CallFacts& call,
                        const Origin& local_origin);
Admission admit_command(const AdmissionState& state, std::string_view command, const JudgedCallFacts& call,
                        const Origin& local_origin);

// "Command X not allowed by ACL", "Command X not found", "plugin X not found".
std::string not_allowed_text(std::string_view command);
std::string command_not_found_text(std::string_view name);
std::string plugin_not_found_text(std::string_view family);

}  // namespace brivelta::context
