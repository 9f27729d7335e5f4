// The table the build generated from ui/ must hold every file of ui/, as this build serves it:
// unchanged, but for the lines of the start page that only development builds keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/embedded_assets.hpp"
#include "context/local_origin.hpp"

namespace brivelta::context {
namespace {

// kUi is the source folder; kServedUi is the build's processed copy, chosen by the
// development-address option, so decoded assets are compared with what this build serves.
const std::filesystem::path kUi = std::filesystem::path(BRIVELTA_SOURCE_DIR) / "ui";
const std::filesystem::path kServedUi =
    std::filesystem::path(BRIVELTA_BINARY_DIR) / "ui" /
    (BRIVELTA_DEVELOPMENT_ADDRESS_OPTION ? "with-development-address" : "without-development-address");

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every regular file except CMakeLists.txt, as "/" plus its relative path with forward slashes;
// ui/img/a.png becomes "/img/a.png".
std::vector<std::string> ui_keys() {
    std::vector<std::string> keys;
    for (const auto& item : std::filesystem::recursive_directory_iterator(kUi)) {
        if (!item.is_regular_file() || item.path() == kUi / "CMakeLists.txt") continue;
        keys.push_back("/" + item.path().lexically_relative(kUi).generic_string());
    }
    return keys;
}

TEST(EmbeddedAssets, HoldEveryFileOfUiLogoFirstThenStartPageThenByteOrder) {
    const auto table = embedded_asset_table();
    const auto entries = table->iter_assets();
    std::vector<std::string> stored;
    for (const auto& entry : entries) stored.emplace_back(entry.key);

    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], "/logo.svg");
    EXPECT_EQ(stored[1], "/index.html");
    // Only the entries after the two leads must be in byte order.
    EXPECT_TRUE(std::is_sorted(stored.begin() + 2, stored.end()));

    auto expected = ui_keys();
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted before comparing, so this checks that they hold the same keys,
    // counting duplicates, whatever the table's order.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, expected);
}

TEST(EmbeddedAssets, DecodeToTheFilesOfUi) {
    const auto table = embedded_asset_table();
    for (const auto& entry : table->iter_assets()) {
        const auto decoded = table->get_asset(entry.key);
        ASSERT_TRUE(decoded) << entry.key;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()),
                  read_file(kServedUi / std::string(entry.key.substr(1))))
            << entry.key;
        // The generated table carries no CSP hashes for any entry.
        EXPECT_TRUE(table->asset_csp_hashes(entry.key).empty());
    }
}

TEST(EmbeddedAssets, LogoHasTheProductViewBox) {
    const auto logo = embedded_asset_table()->get_asset("/logo.svg");
    ASSERT_TRUE(logo);
    EXPECT_NE(std::string(logo->begin(), logo->end()).find("viewBox=\"0 0 856 179.11\""), std::string::npos);
}

TEST(EmbeddedAssets, LocalOriginServesStartPageAndLogo) {
    const auto table = embedded_asset_table();
    // Both origin forms must give the same answers.
    for (const char* origin : {"http://shell.localhost", "shell://localhost"}) {
        const auto root = serve_local_request(*table, std::string(origin) + "/");
        ASSERT_TRUE(root) << origin;
        EXPECT_EQ(root->key, "/index.html");
        EXPECT_EQ(root->content_type, "text/html");
        EXPECT_EQ(root->status, 200);
        EXPECT_EQ(std::string(root->body.begin(), root->body.end()), read_file(kServedUi / "index.html"));

        // The query and fragment play no part in choosing the asset.
        const auto logo = serve_local_request(*table, std::string(origin) + "/logo.svg?v=2#mark");
        ASSERT_TRUE(logo) << origin;
        EXPECT_EQ(logo->content_type, "image/svg+xml");
        EXPECT_EQ(std::string(logo->body.begin(), logo->body.end()), read_file(kServedUi / "logo.svg"));
    }
}

}  // namespace
}  // namespace brivelta::context
