/*
 * Tests the asset table over brotli streams compressed on the spot: exact-key lookup, refusal of
 * stored bytes that are not exactly one complete stream, decoding into a growing buffer, iteration
 * that borrows stored bytes, key checks in create, and how CSP hashes combine. Each test builds
 * its own fixture, so the stored vectors live as long as the table that borrows them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brotli_fixture.hpp"
#include "context/asset_table.hpp"

namespace brivelta::context {
namespace {

using testing::brotli;
using testing::FixtureTable;
using testing::text_of;

std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> bytes) {
    // Cuts the stream mid-way; a 10-byte stream keeps its first 5 bytes.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

std::vector<std::uint8_t> with_trailing_byte(std::vector<std::uint8_t> bytes) {
    // One zero byte after a complete stream; decoding must refuse data left over after the
    // stream's end.
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> with_flipped_bytes(std::vector<std::uint8_t> bytes) {
    // Inverts bytes 0, 3, 6 and so on; for example, 0x0F becomes 0xF0.
    for (std::size_t i = 0; i < bytes.size(); i += 3) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
    return bytes;
}

// 3000 repeated 'x' compress to far fewer bytes than the page, which the buffer-growth test relies
// on.
const std::string kPage = "<!doctype html><title>start page</title>" + std::string(3000, 'x');
const std::string kBig(1 << 20, 'z');  // decodes to far more than its stored length

// The order matters: files[1] must be "/index.html", and the iteration test compares against this
// order.
FixtureTable fixture() {
    return FixtureTable({
        {"/logo.svg", brotli("<svg viewBox=\"0 0 856 179.11\"/>")},
        {"/index.html", brotli(kPage)},
        {"/big.txt", brotli(kBig)},
        {"/empty.txt", brotli("")},
        {"/truncated.html", truncated(brotli(kPage))},
        {"/trailing.html", with_trailing_byte(brotli(kPage))},
        {"/corrupt.html", with_flipped_bytes(brotli(kPage))},
        {"/no-bytes.html", {}},
    });
}

TEST(AssetTable, LooksUpExactKeysOnly) {
    const auto assets = fixture();
    struct Case {
        std::string_view key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/logo.svg", "<svg viewBox=\"0 0 856 179.11\"/>"},
        {"/index.html", kPage},
        {"/big.txt", kBig},
        {"/empty.txt", ""},
        {"logo.svg", std::nullopt},   // no "/" is put in front
        {"/LOGO.SVG", std::nullopt},  // no case folding
        {"/logo.svg/", std::nullopt},
        {"/logo.sv", std::nullopt},
        {"", std::nullopt},
        {"/", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto decoded = assets.table->get_asset(c.key);
        // Presence is compared first, so an unexpected nullopt is never dereferenced below.
        ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << c.key;
        if (decoded) {
            EXPECT_EQ(text_of(*decoded), *c.expected) << c.key;
        }
    }
}

TEST(AssetTable, StoredBytesThatAreNotOneWholeStreamGiveNothing) {
    const auto assets = fixture();
    // An empty vector is refused, while "/empty.txt", a real stream that encodes "", decodes.
    for (const char* key : {"/truncated.html", "/trailing.html", "/corrupt.html", "/no-bytes.html"}) {
        EXPECT_FALSE(assets.table->get_asset(key).has_value()) << key;
    }
}

TEST(AssetTable, DecodesIntoABufferThatStartsAtTheStoredLength) {
    const auto assets = fixture();
    const auto page = assets.table->get_asset("/index.html");
    ASSERT_TRUE(page);
    // The stored stream is far shorter than the page, so the buffer must have grown.
    EXPECT_LT(assets.files[1].stored.size(), page->size());
    EXPECT_EQ(page->size(), kPage.size());
}

TEST(AssetTable, IteratesEntriesInStoredOrderWithTheirStoredBytes) {
    const auto assets = fixture();
    const auto entries = assets.table->iter_assets();
    ASSERT_EQ(entries.size(), assets.files.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, assets.files[i].key);
        // Equal data pointers show that the entry views the fixture's own bytes.
        EXPECT_EQ(entries[i].data.data(), assets.files[i].stored.data()) << "borrowed, not copied";
        EXPECT_EQ(entries[i].data.size(), assets.files[i].stored.size());
    }
}

TEST(AssetTable, RefusesKeysWithoutLeadingSlashOrTwice) {
    const auto stored = brotli("x");
    const auto without_slash = AssetTable::create({{"index.html", stored}});
    ASSERT_FALSE(without_slash);
    EXPECT_EQ(without_slash.error().text, "asset key \"index.html\" does not begin with \"/\"");
    // The duplicate is found even though "/b" lies between the two "/a" entries.
    const auto twice = AssetTable::create({{"/a", stored}, {"/b", stored}, {"/a", stored}});
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().text, "asset key \"/a\" appears twice");
}

TEST(AssetTable, CspHashesAreTheGlobalOnesThenThePagesOwn) {
    const auto stored = brotli("x");
    // The second argument holds hashes for every page; the third maps keys to their own hashes,
    // and "/other.html" has none.
    const auto table = AssetTable::create({{"/index.html", stored}, {"/other.html", stored}},
                                          {{CspHash::Kind::script, "sha256-global"}},
                                          {{"/index.html", {{CspHash::Kind::style, "sha256-page"}}}});
    ASSERT_TRUE(table);
    const auto page = (*table)->asset_csp_hashes("/index.html");
    // One global hash, then the page's own, in that order.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].text, "sha256-global");
    EXPECT_EQ(page[1].text, "sha256-page");
    EXPECT_EQ(page[1].kind, CspHash::Kind::style);
    const auto other = (*table)->asset_csp_hashes("/other.html");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].text, "sha256-global");
}

}  // namespace
}  // namespace brivelta::context
