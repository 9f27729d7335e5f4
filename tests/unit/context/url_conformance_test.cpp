// Runs the URL standard's own conformance cases through the origin parser. Where a case names
// a base, the parser resolves the input against it. A parser that fails closed may refuse an
// origin (give none) but must never give a different one.

#include <cctype>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "context/origin.hpp"

namespace brivelta::context {
namespace {

constexpr const char* kCasesPath = BRIVELTA_SOURCE_DIR "/tests/data/wpt-url/urltestdata.json";

// The parser leaves out IDNA (non-ASCII and Punycode hosts) and blob addresses; those are the
// only refusals it may make.
bool outside_the_parser(const std::string& input) {
    std::string lower;
    for (char c : input) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower.starts_with("blob:") || lower.find("xn--") != std::string::npos) return true;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (static_cast<unsigned char>(input[i]) >= 0x80) return true;
        if (input[i] == '%' && i + 1 < input.size() &&
            std::string_view("89abcdefABCDEF").find(input[i + 1]) != std::string_view::npos)
            return true;
    }
    return false;
}

bool is_http_family(const std::string& origin) {
    return origin.starts_with("http://") || origin.starts_with("https://");
}

TEST(UrlConformance, OriginsAreTheStandardsOrNone) {
    std::ifstream file(kCasesPath);
    ASSERT_TRUE(file) << "conformance data missing: " << kCasesPath;
    const nlohmann::json cases = nlohmann::json::parse(file);

    int ran = 0, matched = 0, refused = 0, refused_http = 0, http_cases = 0;
    for (const auto& entry : cases) {
        if (!entry.is_object()) continue;  // comment lines
        const bool expects_failure = entry.value("failure", false);
        if (!expects_failure && !entry.contains("origin")) continue;
        ++ran;
        const std::string input = entry.at("input").get<std::string>();
        const auto origin =
            entry.at("base").is_null() ? origin_of(input) : origin_of(input, entry.at("base").get<std::string>());
        const std::string label = "input \"" + input + "\" base " + entry.at("base").dump();
        if (expects_failure) {
            EXPECT_FALSE(origin.has_value()) << label << " must fail, gave " << origin->serialize();
            continue;
        }
        const std::string expected = entry.at("origin").get<std::string>();
        if (expected == "null") {
            EXPECT_FALSE(origin.has_value()) << label << " has an opaque origin, gave " << origin->serialize();
            continue;
        }
        if (is_http_family(expected)) ++http_cases;
        if (!origin) {
            EXPECT_TRUE(outside_the_parser(input)) << label << " refused, expected " << expected;
            ++refused;
            if (is_http_family(expected)) ++refused_http;
            continue;
        }
        EXPECT_EQ(origin->serialize(), expected) << label;
        if (origin->serialize() == expected) ++matched;
    }
    std::cout << "URL conformance: " << ran << " cases ran, " << matched << " origins matched exactly, " << refused
              << " refused (" << refused_http << " of " << http_cases << " http/https)\n";
    EXPECT_GT(ran, 0);
}

}  // namespace
}  // namespace brivelta::context
