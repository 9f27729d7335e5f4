/*
 * Builds the grant table in three passes. Each granted name is resolved to catalogue commands and
 * turned into a plugin key, and the application commands are added as they stand. The window and
 * origin patterns are compiled once, then every key receives the same grants. The first failure
 * anywhere aborts the whole table.
 */
#include "context/grant_table.hpp"

#include <set>

namespace brivelta::context {
namespace {

// The commands one granted name stands for: a single permission of the catalogue, or the
// expansion of one of its groups.
Result<std::vector<CatalogCommand>> granted_commands(const PermissionCatalogs& catalogs,
                                                     const GrantedPermission& granted) {
    // A missing catalogue fails; a name that is no permission of the catalogue is handed to
    // expand_group as a group.
    auto catalog = catalogs.find(std::string(granted.catalog_key));
    if (catalog == catalogs.end()) return fail("no permission catalogue " + std::string(granted.catalog_key));
    auto entry = catalog->second.permissions.find(std::string(granted.permission));
    if (entry == catalog->second.permissions.end()) {
        return expand_group(catalogs, granted.catalog_key, granted.permission);
    }
    std::vector<CatalogCommand> commands;
    for (const std::string& command : entry->second.allowed_commands) {
        commands.push_back({catalog->first, command});
    }
    return commands;
}

CommandGrant make_grant(GrantOrigin origin, const LabelPattern& window) {
    CommandGrant grant;
    grant.origin = std::move(origin);
    grant.window_patterns.push_back(window);
    return grant;
}

}  // namespace

// For example, family "window" and name "show" give "plugin:window|show".
std::string command_key(std::string_view family, std::string_view name) {
    std::string key = "plugin:";
    key.append(family).append("|").append(name);
    return key;
}

Result<GrantTable> build_grant_table(const PermissionCatalogs& catalogs, const GrantOriginTexts& origins) {
    // Gathered as a set first, so that the keys are distinct and come out in byte order.
    std::set<std::string> keys;
    for (const GrantedPermission& granted : kGrantedPermissions) {
        auto commands = granted_commands(catalogs, granted);
        if (!commands) return std::unexpected(commands.error());
        for (const CatalogCommand& command : *commands) {
            keys.insert(command_key(family_word(command.catalog_key), command.command));
        }
    }
    // Application commands keep their bare name without the "plugin:" prefix; a name already
    // present collapses in the set.
    for (std::string_view command : kGrantedApplicationCommands) keys.emplace(command);

    // Each pattern is compiled once; every grant holds a copy (compiled origins are shared).
    auto window = main_window_pattern();
    if (!window) return std::unexpected(window.error());
    auto production = OriginPattern::compile(origins.production);
    if (!production) return std::unexpected(production.error());
    std::optional<OriginPattern> development;
    if (origins.development) {
        auto compiled = OriginPattern::compile(*origins.development);
        if (!compiled) return std::unexpected(compiled.error());
        development = std::move(*compiled);
    }

    GrantTable table;
    for (const std::string& key : keys) {
        std::vector<CommandGrant> grants;
        // At most three grants, in this order: local, production and, only when a development
        // origin was given, development.
        grants.reserve(3);
        grants.push_back(make_grant(GrantOrigin::local(), *window));
        grants.push_back(make_grant(GrantOrigin::matching(*production), *window));
        if (development) grants.push_back(make_grant(GrantOrigin::matching(*development), *window));
        // The hint at end is always exact because the set yields keys in the same ascending byte
        // order that the map sorts by.
        table.emplace_hint(table.end(), key, std::move(grants));
    }
    return table;
}

}  // namespace brivelta::context
