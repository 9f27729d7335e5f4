/*
 * Checks the permission catalogues that build_permission_catalogs produces: their keys in byte
 * order and their sizes, the rule that every entry is an allow- or deny- twin naming one command,
 * stored member orders, identifiers shared between catalogues, identifier lengths, and group
 * expansion through expand_group. The Catalogs fixture builds a fresh set for each test, and tests
 * that break a catalogue work on a copy of it.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/permission_catalogs.hpp"

namespace brivelta::context {
namespace {

class Catalogs : public ::testing::Test {
protected:
    PermissionCatalogs catalogs = build_permission_catalogs();

    const PermissionCatalog& at(std::string_view key) const { return catalogs.at(std::string(key)); }
};

// Compared index by index with the iteration order, so the catalogues must come out in byte order,
// with core before core:app because a prefix sorts first. The sums cross-check the table:
// 30+8+10+44+16+2+24+36+156+10+32 = 368 entries and 9+8+4+5+22+8+1+12+4+28+0+16 = 117 default
// members.
TEST_F(Catalogs, TwelveCataloguesInByteOrderWithTheirCounts) {
    struct Counts {
        std::string_view key;
        std::size_t entries;
        std::size_t default_members;
    };
    const std::vector<Counts> expected = {
        {"core", 0, 9},          {"core:app", 30, 8},      {"core:event", 8, 4},       {"core:image", 10, 5},
        {"core:menu", 44, 22},   {"core:path", 16, 8},     {"core:resources", 2, 1},   {"core:tray", 24, 12},
        {"core:webview", 36, 4}, {"core:window", 156, 28}, {"global-shortcut", 10, 0}, {"notification", 32, 16},
    };
    // Asserted first so expected[i] stays in range inside the loop.
    ASSERT_EQ(catalogs.size(), expected.size());
    std::size_t entries = 0, members = 0, i = 0;
    for (const auto& [key, catalog] : catalogs) {
        SCOPED_TRACE(key);
        EXPECT_EQ(key, expected[i].key);
        EXPECT_EQ(catalog.permissions.size(), expected[i].entries);
        ASSERT_TRUE(catalog.default_group.has_value());
        EXPECT_EQ(catalog.default_group->identifier, "default");
        EXPECT_EQ(catalog.default_group->description, "");
        EXPECT_EQ(catalog.default_group->members.size(), expected[i].default_members);
        EXPECT_TRUE(catalog.groups.empty());
        EXPECT_FALSE(catalog.attached_value.has_value());
        entries += catalog.permissions.size();
        members += catalog.default_group->members.size();
        ++i;
    }
    EXPECT_EQ(entries, 368u);
    EXPECT_EQ(members, 117u);
}

// Walks every entry: its key equals its identifier, it carries only commands, it is allow- or
// deny- with allow- entries first, it names one command from which its identifier derives, and its
// twin exists. Every default member outside core is an allow- entry of its own catalogue.
TEST_F(Catalogs, EveryEntryFollowsTheNamingRule) {
    std::size_t commands = 0;
    for (const auto& [key, catalog] : catalogs) {
        SCOPED_TRACE(key);
        bool seen_deny = false;
        for (const auto& [id, entry] : catalog.permissions) {
            EXPECT_EQ(id, entry.identifier);
            EXPECT_FALSE(entry.description || entry.allowed_values || entry.denied_values || entry.codes ||
                         entry.number);
            const bool allow = id.starts_with("allow-");
            // ASSERT stops the test at an identifier with neither prefix, since the checks below
            // assume one of the two.
            ASSERT_TRUE(allow || id.starts_with("deny-")) << id;
            // seen_deny only ever turns true, so any allow- entry after the first deny- entry in
            // the map's order fails.
            EXPECT_FALSE(allow && seen_deny) << id << " sorts after a deny- entry";
            seen_deny = seen_deny || !allow;
            const auto& named = allow ? entry.allowed_commands : entry.denied_commands;
            const auto& other = allow ? entry.denied_commands : entry.allowed_commands;
            ASSERT_EQ(named.size(), 1u) << id;
            EXPECT_TRUE(other.empty()) << id;
            EXPECT_EQ(id, allow ? allow_permission_id(named[0]) : deny_permission_id(named[0]));
            // Its twin exists.
            EXPECT_TRUE(
                catalog.permissions.contains(allow ? deny_permission_id(named[0]) : allow_permission_id(named[0])));
            if (allow) ++commands;
        }
        // core is skipped: its members name other catalogues' groups, such as core:path:default,
        // not entries of its own.
        if (key != "core") {
            for (const std::string& member : catalog.default_group->members) {
                EXPECT_TRUE(member.starts_with("allow-") && catalog.permissions.contains(member)) << member;
            }
        }
    }
    // Every allow- entry has a deny- twin, so the count is half of the 368 entries.
    EXPECT_EQ(commands, 184u);
    EXPECT_EQ(allow_permission_id("set_as_windows_menu_for_nsapp"), "allow-set-as-windows-menu-for-nsapp");
}

// Default members keep their stored order rather than being sorted; core's list starts with
// core:path and ends with core:tray.
TEST_F(Catalogs, StoredOrdersAndEdgeCases) {
    EXPECT_EQ(at("core").default_group->members,
              (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                        "core:webview:default", "core:app:default", "core:image:default",
                                        "core:resources:default", "core:menu:default", "core:tray:default"}));
    EXPECT_TRUE(at("core").permissions.empty());
    EXPECT_EQ(at("core:app").default_group->members,
              (std::vector<std::string>{"allow-version", "allow-name", "allow-shell-version", "allow-identifier",
                                        "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                                        "allow-supports-multiple-windows"}));
    EXPECT_TRUE(at("global-shortcut").default_group->members.empty());

    // Byte order: a prefix sorts first.
    const auto& menu = at("core:menu").permissions;
    // allow-remove is a prefix of allow-remove-at and sorts right before it, as the next line
    // checks.
    EXPECT_LT(std::distance(menu.begin(), menu.find("allow-remove")),
              std::distance(menu.begin(), menu.find("allow-remove-at")));
    EXPECT_EQ(std::next(menu.find("allow-remove"))->first, "allow-remove-at");

    const auto& window = at("core:window");
    EXPECT_TRUE(window.permissions.contains("allow-show") && window.permissions.contains("allow-set-focus"));
    const auto& window_members = window.default_group->members;
    // Both entries exist in core:window, but neither is in its default group.
    EXPECT_EQ(std::count(window_members.begin(), window_members.end(), "allow-show"), 0);
    EXPECT_EQ(std::count(window_members.begin(), window_members.end(), "allow-set-focus"), 0);
    EXPECT_EQ(window_members.back(), "allow-internal-toggle-maximize");
    EXPECT_EQ(at("notification").default_group->members.front(), "allow-is-permission-granted");
    EXPECT_EQ(at("notification").default_group->members.back(), "allow-permission-state");
}

// The same identifier may live in several catalogues, each with its own entry; this checks the
// exact set of holders for both prefixes.
TEST_F(Catalogs, SharedIdentifiersEachHaveTheirOwnEntry) {
    const std::map<std::string, std::set<std::string>> shared = {
        {"allow-new", {"core:image", "core:menu", "core:tray"}},
        {"allow-set-icon", {"core:menu", "core:tray", "core:window"}},
        {"allow-show", {"core:window", "notification"}},
        {"allow-register-listener", {"core:app", "notification"}},
        {"allow-close", {"core:resources", "core:window"}},
        {"allow-is-enabled", {"core:menu", "core:window"}},
        {"allow-set-enabled", {"core:menu", "core:window"}},
        {"allow-set-title", {"core:tray", "core:window"}},
    };
    for (const auto& [id, holders] : shared) {
        for (const std::string& prefix : {std::string("allow-"), std::string("deny-")}) {
            // substr(6) drops the six characters of allow-, so allow-new gives new, and from it
            // allow-new and deny-new.
            const std::string identifier = prefix + id.substr(6);
            std::set<std::string> found;
            for (const auto& [key, catalog] : catalogs) {
                if (catalog.permissions.contains(identifier)) found.insert(key);
            }
            EXPECT_EQ(found, holders) << identifier;
        }
    }
}

TEST_F(Catalogs, IdentifierLengthsAndNoApplicationCommands) {
    std::size_t longest = 0, shortest = SIZE_MAX;
    std::string longest_id, shortest_id;
    for (const auto& [key, catalog] : catalogs) {
        for (const auto& [id, entry] : catalog.permissions) {
            if (id.size() > longest) longest = id.size(), longest_id = id;
            if (id.size() < shortest) shortest = id.size(), shortest_id = id;
            for (const auto& command : entry.allowed_commands) {
                // No entry allows save_snapshot or load_snapshot, commands the admission test also
                // calls.
                EXPECT_NE(command, "save_snapshot");
                EXPECT_NE(command, "load_snapshot");
            }
        }
    }
    EXPECT_EQ(longest_id, "allow-set-as-windows-menu-for-nsapp");
    EXPECT_EQ(longest, 35u);
    EXPECT_EQ(shortest_id, "deny-new");
    EXPECT_EQ(shortest, 8u);
}

// Expanding core's default group follows its nine references: 8+4+5+22+8+1+12+4+28 = 92 commands,
// the default counts of every catalogue core names. The first comes from core:path, core's first
// reference.
TEST_F(Catalogs, GroupExpansionFollowsReferencesAndRefusesBrokenOnes) {
    auto core = expand_group(catalogs, "core", "default");
    ASSERT_TRUE(core.has_value());
    EXPECT_EQ(core->size(), 8u + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28);
    EXPECT_EQ(core->front(), (CatalogCommand{"core:path", "resolve_directory"}));

    // Works on a copy so the fixture's set stays whole; an unknown allow- member and an unknown
    // catalogue reference each make the expansion fail.
    auto broken = catalogs;
    broken["core:app"].default_group->members.push_back("allow-nothing");
    EXPECT_FALSE(expand_group(broken, "core:app", "default").has_value());
    broken["core"].default_group->members.push_back("core:missing:default");
    EXPECT_FALSE(expand_group(broken, "core", "default").has_value());

    // core:event's group now refers back to core, a cycle that expansion must refuse rather than
    // follow.
    auto cyclic = catalogs;
    cyclic["core:event"].default_group->members.push_back("core:default");
    EXPECT_FALSE(expand_group(cyclic, "core", "default").has_value());
}

}  // namespace
}  // namespace brivelta::context
