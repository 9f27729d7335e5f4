#pragma once
// The permission catalogues: for each family of built-in commands, an "allow-" and a "deny-"
// permission per command and a default group. They are carried in the context for the shell;
// admission decides by the grant table alone, which is computed from these catalogues.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"

namespace brivelta::context {

struct PermissionGroup {
    std::string identifier;
    std::string description;
    // A permission of the same catalogue ("allow-version") or a group of another one, written
    // "CATALOGUE:GROUP" with the group after the last colon ("core:path:default").
    std::vector<std::string> members;
};

struct PermissionEntry {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<nlohmann::json>> allowed_values;
    std::optional<std::vector<nlohmann::json>> denied_values;
    std::optional<std::vector<std::int64_t>> codes;
    std::optional<std::uint64_t> number;  // never zero when present
};

struct PermissionCatalog {
    std::optional<PermissionGroup> default_group;
    std::map<std::string, PermissionEntry> permissions;  // keyed by identifier
    std::map<std::string, PermissionGroup> groups;       // named groups beside the default
    std::optional<nlohmann::json> attached_value;
};

// Keys compare as byte strings.
using PermissionCatalogs = std::map<std::string, PermissionCatalog>;

inline constexpr std::string_view kDefaultGroupId = "default";

// The twelve catalogues.
PermissionCatalogs build_permission_catalogs();

// "allow-" / "deny-" followed by the command with every "_" made "-".
std::string allow_permission_id(std::string_view command);
std::string deny_permission_id(std::string_view command);

// A command with the catalogue that holds it (the catalogue gives the command's family).
struct CatalogCommand {
    std::string catalog_key;
    std::string command;
    friend bool operator==(const CatalogCommand&, const CatalogCommand&) = default;
};

// The commands a group grants: the allowed commands of its own catalogue's members and the
// expansion of every group it references, without repeats, in first-seen order. Fails on a
// member that names nothing, and on a reference cycle.
Result<std::vector<CatalogCommand>> expand_group(const PermissionCatalogs& catalogs, std::string_view catalog_key,
                                                 std::string_view group_id);

// The family word of a catalogue's commands: its key without a leading "core:".
std::string_view family_word(std::string_view catalog_key);

}  // namespace brivelta::context
