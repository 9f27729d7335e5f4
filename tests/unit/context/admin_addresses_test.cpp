// The start page lists the administration addresses literally; the page that each setting of
// the development address gives must list exactly the remote origins that the grant table of
// that setting admits, in grant order.

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/admin_addresses.hpp"
#include "context/grant_table.hpp"
#include "context/origin.hpp"
#include "context/permission_catalogs.hpp"

namespace brivelta::context {
namespace {

struct Setting {
    bool development_build;
    const char* page_folder;  // below the build's ui/ folder
};
const Setting kSettings[] = {{true, "with-development-address"}, {false, "without-development-address"}};

std::string read_text(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string built_page(const Setting& setting) {
    return read_text(std::string(BRIVELTA_BINARY_DIR "/ui/") + setting.page_folder + "/index.html");
}

// The quoted addresses of the page's CANDIDATES definition, in order.
std::vector<std::string> listed_candidates(const std::string& page) {
    std::smatch definition;
    if (!std::regex_search(page, definition, std::regex(R"(CANDIDATES\s*=[^\];]*)"))) return {"no CANDIDATES"};
    const std::string line = definition.str();
    std::vector<std::string> listed;
    const std::regex quoted(R"(["'`](https?://[^"'`]*)["'`])");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it) {
        listed.push_back((*it)[1].str());
    }
    return listed;
}

// The origin texts of the table's remote grants, which are the same for every key.
std::vector<std::string> granted_remote_origins(const GrantTable& table) {
    std::vector<std::string> origins;
    for (const CommandGrant& grant : table.begin()->second) {
        if (!grant.origin.is_local()) origins.emplace_back(grant.origin.remote->source_text());
    }
    return origins;
}

TEST(AdminAddresses, EachBuildsStartPageTriesExactlyTheOriginsItsTableAdmits) {
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.page_folder);
        const std::string page = built_page(setting);
        ASSERT_FALSE(page.empty()) << "the build prepared no start page in " << setting.page_folder;
        const AdminAddresses addresses = admin_addresses(setting.development_build);
        auto table = build_grant_table(build_permission_catalogs(), {addresses.production, addresses.development});
        ASSERT_TRUE(table.has_value()) << table.error().text;

        std::vector<std::string> expected;
        if (setting.development_build) expected.emplace_back(kAdminDevelopmentAddress);
        expected.emplace_back(kAdminProductionAddress);
        EXPECT_EQ(listed_candidates(page), expected);
        // The page probes the development address before production; the table grants in the
        // other order. Same set, and production last on the page (its fallback address).
        std::vector<std::string> granted = granted_remote_origins(*table);
        std::reverse(granted.begin(), granted.end());
        EXPECT_EQ(granted, expected);
        EXPECT_EQ(page.find(kAdminDevelopmentAddress) != std::string::npos, setting.development_build);
    }
}

TEST(AdminAddresses, ThisBuildFollowsItsOption) {
    const AdminAddresses built = built_admin_addresses();
    EXPECT_EQ(built.production, kAdminProductionAddress);
    EXPECT_EQ(built.development.has_value(), BRIVELTA_DEVELOPMENT_ADDRESS_OPTION != 0);
    if (built.development) {
        EXPECT_EQ(*built.development, kAdminDevelopmentAddress);
    }
}

TEST(AdminAddresses, StatusMarkupNamesTheProductionHost) {
    const auto production = origin_of(kAdminProductionAddress);
    ASSERT_TRUE(production.has_value());
    for (const Setting& setting : kSettings) {
        const std::string page = built_page(setting);
        std::smatch status;
        ASSERT_TRUE(std::regex_search(page, status, std::regex(R"re(<p[^>]*\bid="status"[^>]*>([^<]*)</p>)re")))
            << "no status line in the page " << setting.page_folder;
        EXPECT_EQ(status[1].str(), "Подключение к " + production->host + "…");
    }
}

}  // namespace
}  // namespace brivelta::context
