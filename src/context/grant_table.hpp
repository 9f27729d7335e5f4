#pragma once
// The grant table: for each command key (a built-in "plugin:FAMILY|NAME" or an application
// command's name), the grants that let a page call it. The built-in keys are computed from the
// permission catalogues (the groups the program grants), so the two cannot disagree.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/label_pattern.hpp"
#include "context/origin_pattern.hpp"
#include "context/permission_catalogs.hpp"
#include "platform/result.hpp"

namespace brivelta::context {

// Pages of the shell's local origin (no pattern), or pages whose address a pattern admits.
struct GrantOrigin {
    std::optional<OriginPattern> remote;

    static GrantOrigin local() { return {}; }
    static GrantOrigin matching(OriginPattern pattern) { return {std::move(pattern)}; }
    bool is_local() const { return !remote.has_value(); }
};

struct CommandGrant {
    GrantOrigin origin;
    std::vector<LabelPattern> window_patterns;
    std::vector<LabelPattern> webview_patterns;
    std::optional<std::uint64_t> scope_id;
};

// Keys compare as byte strings; every list is non-empty, in the order it was built. The
// comparator is transparent so that a command is looked up without copying its name.
using GrantTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

// Scope tables: nothing grants a scope in this program, so they stay empty.
struct ScopeEntry {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};
using CommandScopes = std::map<std::uint64_t, ScopeEntry>;
using GlobalScopes = std::map<std::string, ScopeEntry>;

// The catalogue groups and single permissions whose commands the program grants.
struct GrantedPermission {
    std::string_view catalog_key;
    std::string_view permission;  // a group identifier or a permission identifier
};
inline constexpr GrantedPermission kGrantedPermissions[] = {
    {"core", "default"},
    {"core:window", "allow-show"},
    {"core:window", "allow-set-focus"},
    {"notification", "default"},
};

// The application's own commands that the administration site may call. It writes the offline
// schedule ("save_snapshot"); reading it back is the start page's alone, and the start page's
// calls need no grant while the application declares no permissions of its own.
inline constexpr std::string_view kGrantedApplicationCommands[] = {"save_snapshot"};

// The origin texts of the remote grants, in grant order; a build without the development
// address has no development grant.
struct GrantOriginTexts {
    std::string_view production;
    std::optional<std::string_view> development;
};

// Every granted command, each with the grants local, production and (when given) development,
// all for the window "main". Fails when a pattern does not compile or a granted name is unknown.
Result<GrantTable> build_grant_table(const PermissionCatalogs& catalogs, const GrantOriginTexts& origins);

// "plugin:" FAMILY "|" NAME.
std::string command_key(std::string_view family, std::string_view name);

}  // namespace brivelta::context
