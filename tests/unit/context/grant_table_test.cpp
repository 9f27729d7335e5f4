/*
 * Tests of the grant table built from the permission catalogues and the admin origins. Its keys
 * must equal a hand-written list of 110 plugin commands plus "save_snapshot", in byte order. Every
 * key must carry a local grant, a production grant and, only in development builds, a development
 * grant, each limited to the "main" window. A missing catalogue entry or a non-literal origin must
 * make the build fail with the offending text in the error. OriginPattern and LabelPattern must
 * accept only literal forms.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/admin_addresses.hpp"
#include "context/grant_table.hpp"

namespace brivelta::context {
namespace {

// The streamed error text is evaluated only when the expectation fails, so error() is read only on
// a failed build. The fallback empty table makes later key checks fail visibly instead of
// crashing.
GrantTable program_table(bool development_build = true) {
    const AdminAddresses addresses = admin_addresses(development_build);
    auto table = build_grant_table(build_permission_catalogs(), {addresses.production, addresses.development});
    EXPECT_TRUE(table.has_value()) << table.error().text;
    return table.value_or(GrantTable{});
}

// The table as listed for the program, family by family: the expansion of the catalogues
// must give exactly these keys.
std::vector<std::string> listed_keys() {
    // Families are in alphabetical order and so are the names inside each, so plain concatenation
    // yields byte order, which the is_sorted check relies on. The counts are
    // 8+4+5+22+16+8+1+12+4+30 = 110.
    const std::vector<std::pair<std::string, std::vector<std::string>>> families = {
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
          "supports_multiple_windows", "version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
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
          "text"}},
        {"notification",
         {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
          "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
          "register_listener", "remove_active", "request_permission", "show"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"activity_name",
          "available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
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
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "scene_identifier",
          "set_focus",
          "show",
          "theme",
          "title"}},
    };
    std::vector<std::string> keys;
    for (const auto& [family, names] : families) {
        for (const auto& name : names) keys.push_back("plugin:" + family + "|" + name);
    }
    return keys;
}

TEST(GrantTable, IsTheExpansionOfTheGrantedGroupsThenTheSitesSnapshotCommandInKeyOrder) {
    for (bool development_build : {true, false}) {
        SCOPED_TRACE(development_build ? "development build" : "release build");
        const GrantTable table = program_table(development_build);
        std::vector<std::string> keys;
        // The table iterates in key order, so comparing the collected keys with the list checks
        // both the key set and the order.
        for (const auto& [key, grants] : table) keys.push_back(key);
        std::vector<std::string> listed = listed_keys();
        // No "global-shortcut" command may appear among the listed keys.
        EXPECT_EQ(listed.size(), 110u);
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        for (const auto& key : listed) EXPECT_EQ(key.find("global-shortcut"), std::string::npos) << key;
        // The one application command sorts after every "plugin:" key; "load_snapshot" has none.
        listed.push_back("save_snapshot");
        EXPECT_EQ(keys, listed);  // same keys, and the listed order is byte order
    }
}

// The grants per key are in a fixed order: index 0 is local, index 1 is production, and index 2 is
// development, present only in a development build.
TEST(GrantTable, EveryKeyHasLocalProductionAndInDevelopmentBuildsDevelopmentForMain) {
    for (bool development_build : {true, false}) {
        for (const auto& [key, grants] : program_table(development_build)) {
            SCOPED_TRACE(key + (development_build ? " (development build)" : " (release build)"));
            ASSERT_EQ(grants.size(), development_build ? 3u : 2u);
            EXPECT_TRUE(grants[0].origin.is_local());
            ASSERT_FALSE(grants[1].origin.is_local());
            EXPECT_EQ(grants[1].origin.remote->source_text(), kAdminProductionAddress);
            EXPECT_EQ(grants[1].origin.remote->origin().serialize(), "https://admin.brivelta.ru");
            if (development_build) {
                ASSERT_FALSE(grants[2].origin.is_local());
                EXPECT_EQ(grants[2].origin.remote->source_text(), kAdminDevelopmentAddress);
                EXPECT_EQ(grants[2].origin.remote->origin(), (Origin{"http", "localhost", 5173}));
            }
            // Every grant, whatever its origin, is limited to one window pattern, "main", with no
            // webview patterns and no scope.
            for (const CommandGrant& grant : grants) {
                ASSERT_EQ(grant.window_patterns.size(), 1u);
                EXPECT_EQ(grant.window_patterns[0].text(), "main");
                EXPECT_TRUE(grant.webview_patterns.empty());
                EXPECT_FALSE(grant.scope_id.has_value());
            }
        }
    }
}

TEST(GrantTable, UnknownGrantedNameOrBadOriginFails) {
    auto catalogs = build_permission_catalogs();
    // Removing both the allow and deny entries for set-focus leaves a granted name unresolvable,
    // which must fail the whole build.
    catalogs.at("core:window").permissions.erase("allow-set-focus");
    catalogs.at("core:window").permissions.erase("deny-set-focus");
    EXPECT_FALSE(build_grant_table(catalogs, {kAdminProductionAddress, kAdminDevelopmentAddress}).has_value());
    // For a bad origin in either the production or the development slot, the error must quote the
    // rejected text.
    auto bad =
        build_grant_table(build_permission_catalogs(), {"https://admin.brivelta.ru/*", kAdminDevelopmentAddress});
    ASSERT_FALSE(bad.has_value());
    EXPECT_NE(bad.error().text.find("https://admin.brivelta.ru/*"), std::string::npos);
    auto bad_development =
        build_grant_table(build_permission_catalogs(), {kAdminProductionAddress, "http://localhost:*"});
    ASSERT_FALSE(bad_development.has_value());
    EXPECT_NE(bad_development.error().text.find("http://localhost:*"), std::string::npos);
}

// Only a scheme, a host, an optional numeric port and an optional single "/" compile. Wildcards,
// alternation, braces, query, path, userinfo, fragment, escapes, a missing scheme or host, an
// empty port, a port above 65535, an IPv6 literal and the file scheme are all rejected.
TEST(OriginPattern, OnlyLiteralOriginsCompile) {
    struct Row {
        std::string_view text;
        bool compiles;
    };
    const Row rows[] = {
        {"https://admin.brivelta.ru", true},
        {"http://localhost:5173", true},
        {"https://admin.brivelta.ru/", true},
        {"https://*.brivelta.ru", false},
        {"https://admin.brivelta.ru:*", false},
        {"http://:host", false},
        {"https://(admin|www).brivelta.ru", false},
        {"https://{admin}.brivelta.ru", false},
        {"https://admin.brivelta.ru?", false},
        {"https://admin.brivelta.ru/*", false},
        {"https://admin.brivelta.ru/path", false},
        {"https://u@admin.brivelta.ru", false},
        {"https://admin.brivelta.ru#x", false},
        {"https://admin\\.brivelta.ru", false},
        {"https://admin.brivelta.ru+", false},
        {"admin.brivelta.ru", false},
        {"", false},
        {"https://", false},
        {"http://localhost:", false},
        {"http://localhost:99999", false},
        {"https://[::1]", false},
        {"file://host", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OriginPattern::compile(row.text).has_value(), row.compiles) << row.text;
    }
    // Written forms that the URL standard folds into the same origin compile to it.
    EXPECT_EQ(OriginPattern::compile("HTTPS://Admin.Brivelta.RU:443")->origin(),
              (Origin{"https", "admin.brivelta.ru", {}}));
}

// Label matching is exact and case-sensitive, and any glob or escape character makes compile fail
// rather than match loosely.
TEST(LabelPattern, LiteralOnly) {
    auto main = main_window_pattern();
    ASSERT_TRUE(main.has_value());
    EXPECT_TRUE(main->matches("main"));
    EXPECT_FALSE(main->matches("Main"));
    EXPECT_FALSE(main->matches("main "));
    EXPECT_FALSE(main->matches("mai"));
    for (std::string_view text : {"ma*", "m?in", "[m]ain", "{main}", "ma\\in"}) {
        EXPECT_FALSE(LabelPattern::compile(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace brivelta::context
