// The build's asset tool: which files it packs under which keys, in which order, and that it
// stops without leaving a source behind when the start page or the logo is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/test_folder.hpp"

namespace brivelta::context {
namespace {

namespace fs = std::filesystem;

// The tool built beside the tests; each test skips when it is absent.
const fs::path kTool = fs::path(BRIVELTA_BINARY_DIR) / "tools" / "brivelta-asset-pack";

// Each path is single-quoted for the shell, /logo.svg and then /index.html are named as leads, and
// the tool's standard error is discarded. The value is std::system's raw status, so only zero
// versus nonzero is checked.
int run_tool(const fs::path& output, const fs::path& root, const std::vector<fs::path>& files) {
    std::string command = "'" + kTool.string() + "' --output '" + output.string() + "' --root '" + root.string() +
                          "' --lead /logo.svg --lead /index.html";
    for (const auto& file : files) command += " '" + file.string() + "'";
    return std::system((command + " 2>/dev/null").c_str());
}

// Collects the first quoted string after each "AssetEntry{", in source order; for example,
// AssetEntry{"/logo.svg", ... gives "/logo.svg".
std::vector<std::string> packed_keys(const std::string& source) {
    static const std::regex entry(R"re(AssetEntry\{"([^"]*)")re");
    std::vector<std::string> keys;
    for (std::sregex_iterator it(source.begin(), source.end(), entry), end; it != end; ++it) keys.push_back((*it)[1]);
    return keys;
}

TEST(AssetPack, PacksLeadKeysFirstThenTheRestInByteOrder) {
    if (!fs::exists(kTool)) GTEST_SKIP() << "the asset tool is not built in this tree";
    testing::TestFolder folder;
    const fs::path ui = folder.path() / "ui";
    fs::create_directories(ui / "img");
    std::vector<fs::path> files;
    // "img/a.png" lies in a subfolder, so its key must keep the path relative to the root.
    for (const char* name : {"index.html", "logo.svg", "b.css", "img/a.png", "Z.txt", "app.js"}) {
        testing::write_bytes(ui / name, std::string("content of ") + name);
        files.push_back(ui / name);
    }
    const fs::path output = folder.path() / "assets.cpp";
    ASSERT_EQ(run_tool(output, ui, files), 0);
    const auto source = testing::read_bytes(output);
    ASSERT_TRUE(source);
    // Leads come first in the order given, then the rest by byte order; "/Z.txt" precedes
    // "/app.js" because 'Z' sorts before 'a'.
    EXPECT_EQ(packed_keys(*source),
              (std::vector<std::string>{"/logo.svg", "/index.html", "/Z.txt", "/app.js", "/b.css", "/img/a.png"}));
}

TEST(AssetPack, StopsWithoutOutputWhenALeadFileIsMissing) {
    if (!fs::exists(kTool)) GTEST_SKIP() << "the asset tool is not built in this tree";
    testing::TestFolder folder;
    const fs::path ui = folder.path() / "ui";
    fs::create_directories(ui);
    // Only the logo exists; the start page, also named as a lead, is missing.
    testing::write_bytes(ui / "logo.svg", "<svg/>");
    const fs::path output = folder.path() / "assets.cpp";
    EXPECT_NE(run_tool(output, ui, {ui / "logo.svg"}), 0);
    EXPECT_FALSE(fs::exists(output));
    // Neither the output nor its ".tmp" companion may remain after the failure.
    EXPECT_FALSE(fs::exists(output.string() + ".tmp"));
}

}  // namespace
}  // namespace brivelta::context
