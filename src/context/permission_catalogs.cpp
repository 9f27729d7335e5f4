// The catalogues as constant data: each family's commands (every command yields its "allow-"
// and "deny-" permission) and the members of its default group in their stored order.

#include "context/permission_catalogs.hpp"

#include <algorithm>
#include <initializer_list>
#include <set>

namespace brivelta::context {
namespace {

// One catalogue as the table writes it: its key, the underscore-named commands that each yield an
// allow and a deny permission, and the members of its default group in the order expand_group
// reports them.
struct CatalogDefinition {
    std::string_view key;
    std::initializer_list<std::string_view> commands;
    std::initializer_list<std::string_view> default_members;
};

// The "core" row has no commands of its own. Each of its members contains a colon, so expansion
// treats each one as another catalogue's default group. "global-shortcut" has commands but an
// empty default group, so its default grants nothing. Default members are plain text here and are
// checked against the permissions only when a group is expanded.
const CatalogDefinition kCatalogDefinitions[] = {
    {"core",
     {},
     {"core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
      "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"}},
    {"core:app",
     {"app_hide", "app_show", "bundle_type", "default_window_icon", "fetch_data_store_identifiers", "identifier",
      "name", "register_listener", "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
      "shell_version", "supports_multiple_windows", "version"},
     {"allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
      "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"}},
    {"core:event",
     {"emit", "emit_to", "listen", "unlisten"},
     {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
    {"core:image",
     {"from_bytes", "from_path", "new", "rgba", "size"},
     {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
    {"core:menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"},
     {"allow-new",
      "allow-append",
      "allow-prepend",
      "allow-insert",
      "allow-remove",
      "allow-remove-at",
      "allow-items",
      "allow-get",
      "allow-popup",
      "allow-create-default",
      "allow-set-as-app-menu",
      "allow-set-as-window-menu",
      "allow-text",
      "allow-set-text",
      "allow-is-enabled",
      "allow-set-enabled",
      "allow-set-accelerator",
      "allow-set-as-windows-menu-for-nsapp",
      "allow-set-as-help-menu-for-nsapp",
      "allow-is-checked",
      "allow-set-checked",
      "allow-set-icon"}},
    {"core:path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
     {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname", "allow-extname",
      "allow-basename", "allow-is-absolute"}},
    {"core:resources", {"close"}, {"allow-close"}},
    {"core:tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
     {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu", "allow-set-tooltip",
      "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
      "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"}},
    {"core:webview",
     {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
      "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize", "set_webview_background_color",
      "set_webview_focus", "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
      "webview_hide", "webview_position", "webview_show", "webview_size"},
     {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"}},
    {"core:window",
     {"activity_name",
      "available_monitors",
      "center",
      "close",
      "create",
      "current_monitor",
      "cursor_position",
      "destroy",
      "get_all_windows",
      "hide",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "maximize",
      "minimize",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "request_user_attention",
      "scale_factor",
      "scene_identifier",
      "set_always_on_bottom",
      "set_always_on_top",
      "set_background_color",
      "set_badge_count",
      "set_badge_label",
      "set_closable",
      "set_content_protected",
      "set_cursor_grab",
      "set_cursor_icon",
      "set_cursor_position",
      "set_cursor_visible",
      "set_decorations",
      "set_effects",
      "set_enabled",
      "set_focus",
      "set_focusable",
      "set_fullscreen",
      "set_icon",
      "set_ignore_cursor_events",
      "set_max_size",
      "set_maximizable",
      "set_min_size",
      "set_minimizable",
      "set_overlay_icon",
      "set_position",
      "set_progress_bar",
      "set_resizable",
      "set_shadow",
      "set_simple_fullscreen",
      "set_size",
      "set_size_constraints",
      "set_skip_taskbar",
      "set_theme",
      "set_title",
      "set_title_bar_style",
      "set_visible_on_all_workspaces",
      "show",
      "start_dragging",
      "start_resize_dragging",
      "theme",
      "title",
      "toggle_maximize",
      "unmaximize",
      "unminimize"},
     {"allow-get-all-windows",    "allow-scale-factor",
      "allow-inner-position",     "allow-outer-position",
      "allow-inner-size",         "allow-outer-size",
      "allow-is-fullscreen",      "allow-is-minimized",
      "allow-is-maximized",       "allow-is-focused",
      "allow-is-decorated",       "allow-is-resizable",
      "allow-is-maximizable",     "allow-is-minimizable",
      "allow-is-closable",        "allow-is-visible",
      "allow-is-enabled",         "allow-title",
      "allow-current-monitor",    "allow-primary-monitor",
      "allow-monitor-from-point", "allow-available-monitors",
      "allow-cursor-position",    "allow-theme",
      "allow-is-always-on-top",   "allow-activity-name",
      "allow-scene-identifier",   "allow-internal-toggle-maximize"}},
    {"global-shortcut", {"is_registered", "register", "register_all", "unregister", "unregister_all"}, {}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
      "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
      "register_listener", "remove_active", "request_permission", "show"},
     {"allow-is-permission-granted", "allow-request-permission", "allow-notify", "allow-register-action-types",
      "allow-register-listener", "allow-cancel", "allow-get-pending", "allow-remove-active", "allow-get-active",
      "allow-check-permissions", "allow-show", "allow-batch", "allow-list-channels", "allow-delete-channel",
      "allow-create-channel", "allow-permission-state"}},
};

// Turns a command name into the form used in permission identifiers. For example,
// "set_as_help_menu_for_nsapp" becomes "set-as-help-menu-for-nsapp"; other characters pass
// through.
std::string dashed(std::string_view command) {
    std::string out(command);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
}

// Builds an entry with only its identifier set; the caller adds the commands, and every optional
// field stays empty.
PermissionEntry make_entry(std::string identifier) {
    PermissionEntry entry;
    entry.identifier = std::move(identifier);
    return entry;
}

// Depth-first walk of one group that appends each newly seen (catalogue, command) pair. seen is
// shared by the whole walk, so a command reached twice keeps its first position. open_groups holds
// only the groups on the current path, so it catches a cycle but lets a group reached along two
// separate paths be walked again, where seen drops its repeats.
Status expand_into(const PermissionCatalogs& catalogs, std::string_view catalog_key, std::string_view group_id,
                   std::vector<CatalogCommand>& commands, std::set<std::pair<std::string, std::string>>& seen,
                   std::vector<std::string>& open_groups) {
    // The full name, e.g. "core:path" and "default" give "core:path:default", is what members
    // write and what the cycle check compares.
    std::string group_name = std::string(catalog_key) + ":" + std::string(group_id);
    // A group already on the current path means the walk has come back to itself, as when A names
    // B and B names A; without this check the recursion would not end.
    if (std::find(open_groups.begin(), open_groups.end(), group_name) != open_groups.end()) {
        return fail("permission group " + group_name + " refers to itself");
    }
    // An unknown key, whether from the caller or from a member's text before its last colon, fails
    // the whole expansion.
    auto catalog = catalogs.find(std::string(catalog_key));
    if (catalog == catalogs.end()) return fail("no permission catalogue " + std::string(catalog_key));
    const PermissionGroup* group = nullptr;
    // The id "default" reads the catalogue's default group when it has one and otherwise falls
    // back to the named groups; any other id reads only the named groups.
    if (group_id == kDefaultGroupId && catalog->second.default_group) {
        group = &*catalog->second.default_group;
    } else if (auto named = catalog->second.groups.find(std::string(group_id)); named != catalog->second.groups.end()) {
        group = &named->second;
    }
    if (group == nullptr) return fail("no permission group " + group_name);

    // Pushed before the members are walked, so that a reference back to this group at any depth is
    // found on the stack.
    open_groups.push_back(group_name);
    for (const std::string& member : group->members) {
        // A member with a colon is a group of some catalogue, split at the last colon:
        // "core:window:default" becomes catalogue "core:window" and group "default". The first
        // failure below is returned at once, and later members are not walked.
        if (auto colon = member.rfind(':'); colon != std::string::npos) {
            auto status = expand_into(catalogs, std::string_view(member).substr(0, colon),
                                      std::string_view(member).substr(colon + 1), commands, seen, open_groups);
            if (!status) return status;
            continue;
        }
        // A member without a colon names a permission of this group's own catalogue; a name absent
        // from it fails rather than being skipped.
        auto entry = catalog->second.permissions.find(member);
        if (entry == catalog->second.permissions.end()) {
            return fail("permission group " + group_name + " names no permission " + member);
        }
        // Only allowed commands are collected, so a "deny-" permission listed as a member adds
        // nothing. The pair includes the catalogue key, so the "new" of core:image and the "new"
        // of core:menu both appear.
        for (const std::string& command : entry->second.allowed_commands) {
            if (seen.emplace(catalog->first, command).second) commands.push_back({catalog->first, command});
        }
    }
    // Popped once all members are done, so a later sibling may name this group again without
    // counting as a cycle.
    open_groups.pop_back();
    return {};
}

}  // namespace

// For example, "remove_at" gives "allow-remove-at" and "deny-remove-at".
std::string allow_permission_id(std::string_view command) { return "allow-" + dashed(command); }
std::string deny_permission_id(std::string_view command) { return "deny-" + dashed(command); }

std::string_view family_word(std::string_view catalog_key) {
    // Only the exact prefix "core:" is removed: "core:window" gives "window", while "core" and
    // "notification" come back unchanged.
    if (catalog_key.starts_with("core:")) catalog_key.remove_prefix(5);
    return catalog_key;
}

// Builds fresh catalogues on each call, one per table row, keyed by the row's key.
PermissionCatalogs build_permission_catalogs() {
    PermissionCatalogs catalogs;
    for (const CatalogDefinition& definition : kCatalogDefinitions) {
        PermissionCatalog catalog;
        // Each command yields two one-command permissions: allow-X lists it under allowed_commands
        // and deny-X lists it under denied_commands.
        for (std::string_view command : definition.commands) {
            PermissionEntry allow = make_entry(allow_permission_id(command));
            allow.allowed_commands.emplace_back(command);
            PermissionEntry deny = make_entry(deny_permission_id(command));
            deny.denied_commands.emplace_back(command);
            // The identifiers are copied into keys first because emplace then moves the entry, and
            // function arguments have no fixed evaluation order, so reading allow.identifier in
            // the same call could see a moved-from entry. If a key repeats, emplace keeps the
            // first entry.
            std::string allow_key = allow.identifier;
            std::string deny_key = deny.identifier;
            catalog.permissions.emplace(std::move(allow_key), std::move(allow));
            catalog.permissions.emplace(std::move(deny_key), std::move(deny));
        }
        PermissionGroup group;
        group.identifier = std::string(kDefaultGroupId);
        // Members are copied in table order, not sorted, because expand_group reports commands in
        // the order the members are walked.
        group.members.assign(definition.default_members.begin(), definition.default_members.end());
        // Every built catalogue gets a default group, even an empty one, and no named groups.
        catalog.default_group = std::move(group);
        catalogs.emplace(std::string(definition.key), std::move(catalog));
    }
    return catalogs;
}

// Example: expanding "core" / "default" walks core:path:default first. The result therefore begins
// with core:path's resolve_directory, resolve, normalize, join, dirname, extname, basename and
// is_absolute, in that group's member order, followed by core:event's listen, unlisten, emit and
// emit_to.
Result<std::vector<CatalogCommand>> expand_group(const PermissionCatalogs& catalogs, std::string_view catalog_key,
                                                 std::string_view group_id) {
    std::vector<CatalogCommand> commands;
    // seen and open_groups are created anew for each call, so separate expansions share no state.
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<std::string> open_groups;
    // The Status error is passed on as the Result's error, and no partial command list is
    // returned.
    if (auto status = expand_into(catalogs, catalog_key, group_id, commands, seen, open_groups); !status) {
        return std::unexpected(status.error());
    }
    return commands;
}

}  // namespace brivelta::context
