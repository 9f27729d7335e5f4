// The start page lists the administration addresses literally; they must be the two that the
// grant table admits.

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/admin_addresses.hpp"
#include "context/origin.hpp"

namespace brivelta::context {
namespace {

std::string read_start_page() {
    std::ifstream file(BRIVELTA_SOURCE_DIR "/ui/index.html");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(AdminAddresses, StartPageTriesTheGrantedAddressesInOrder) {
    const std::string page = read_start_page();
    ASSERT_FALSE(page.empty()) << "ui/index.html is missing";
    std::smatch definition;
    ASSERT_TRUE(std::regex_search(page, definition, std::regex(R"(CANDIDATES\s*=[^\];]*)")))
        << "no CANDIDATES definition in ui/index.html";
    const std::string line = definition.str();
    std::vector<std::string> listed;
    const std::regex quoted(R"(["'`](https?://[^"'`]*)["'`])");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it) {
        listed.push_back((*it)[1].str());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{std::string(kAdminDevelopmentAddress),
                                                std::string(kAdminProductionAddress)}))
        << line;
}

TEST(AdminAddresses, StatusMarkupNamesTheProductionHost) {
    const std::string page = read_start_page();
    std::smatch status;
    ASSERT_TRUE(std::regex_search(page, status, std::regex(R"re(<p[^>]*\bid="status"[^>]*>([^<]*)</p>)re")))
        << "no status line in ui/index.html";
    const auto production = origin_of(kAdminProductionAddress);
    ASSERT_TRUE(production.has_value());
    EXPECT_EQ(status[1].str(), "Подключение к " + production->host + "…");
}

}  // namespace
}  // namespace brivelta::context
