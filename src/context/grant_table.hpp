#pragma once
// The grant table: for each built-in command key ("plugin:FAMILY|NAME"), the grants that let a
// page call it. It is computed from the permission catalogues (the groups the program grants),
// so the two cannot disagree.

#include <cstdint>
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

// Keys compare as byte strings; every list is non-empty, in the order it was built.
using GrantTable = std::map<std::string, std::vector<CommandGrant>>;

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

// The origin texts of the two remote grants, in grant order.
struct GrantOriginTexts {
    std::string_view production;
    std::string_view development;
};

// Every granted command, each with three grants: local, production, development, all for the
// window "main". Fails when a pattern does not compile or a granted name is unknown.
Result<GrantTable> build_grant_table(const PermissionCatalogs& catalogs,
                                     const GrantOriginTexts& origins);

// "plugin:" FAMILY "|" NAME.
std::string command_key(std::string_view family, std::string_view name);

}  // namespace brivelta::context
