#include <gtest/gtest.h>

#include <string>

#include "brotli_fixture.hpp"
#include "context/local_origin.hpp"

namespace brivelta::context {
namespace {

using testing::brotli;
using testing::FixtureTable;
using testing::text_of;

// The program's two assets with texts that tell them apart.
FixtureTable two_assets() { return FixtureTable({{"/logo.svg", brotli("LOGO")}, {"/index.html", brotli("PAGE")}}); }

struct Request {
    std::string_view path;  // what follows the origin
    std::string_view key;   // the asset that must answer
};

// Every request gives an asset: the one its path names, or the start page.
const Request kRequests[] = {
    {"", "/index.html"},
    {"/", "/index.html"},
    {"/index.html", "/index.html"},
    {"/index", "/index.html"},  // the ".html" fallback
    {"/index.html?from=tray#top", "/index.html"},
    {"/logo.svg", "/logo.svg"},
    {"/logo.svg?v=1", "/logo.svg"},
    {"/logo.svg#mark", "/logo.svg"},
    {"/logo.svg?a=/x#b?c", "/logo.svg"},
    {"/logo.svg/", "/logo.svg"},  // one trailing "/" is dropped
    {"/%6Cogo.svg", "/logo.svg"},
    {"/logo%2Esvg", "/logo.svg"},
    {"/%2Flogo.svg", "/logo.svg"},
    {"//logo.svg", "/logo.svg"},
    {"/\\logo.svg", "/logo.svg"},
    {"\\logo.svg", "/logo.svg"},
    {"/%5Clogo.svg", "/logo.svg"},
    {"/calendar", "/index.html"},
    {"/calendar/today", "/index.html"},
    {"/Logo.svg", "/index.html"},
    {"/logo.svg%3Fv=1", "/index.html"},  // an escaped "?" is part of the path
    // ".." is only ever a part of an embedded key: nothing outside the table is reached.
    {"/../index.html", "/index.html"},
    {"/../logo.svg", "/index.html"},
    {"/%2e%2e/logo.svg", "/index.html"},
    {"/..%2F..%2Fetc%2Fpasswd", "/index.html"},
    {"/..\\..\\CMakeLists.txt", "/index.html"},
    {"/%FF%FE", "/index.html"},
    {"/%", "/index.html"},
};

TEST(LocalOrigin, AnswersEveryRequestFromTheTable) {
    const auto assets = two_assets();
    for (const char* origin : {"http://shell.localhost", "shell://localhost"}) {
        for (const Request& request : kRequests) {
            const std::string address = origin + std::string(request.path);
            const auto response = serve_local_request(*assets.table, address);
            ASSERT_TRUE(response) << address;
            EXPECT_EQ(response->key, request.key) << address;
            EXPECT_EQ(response->status, 200);
            EXPECT_EQ(text_of(response->body), request.key == "/logo.svg" ? "LOGO" : "PAGE") << address;
            EXPECT_EQ(response->content_type, request.key == "/logo.svg" ? "image/svg+xml" : "text/html") << address;
        }
    }
}

TEST(LocalOrigin, TriesThePathThenHtmlThenIndexThenStartPage) {
    using Keys = std::array<std::string, 4>;
    EXPECT_EQ(local_asset_candidates("shell://localhost/calendar/new?x=1"),
              (Keys{"/calendar/new", "/calendar/new.html", "/calendar/new/index.html", "/index.html"}));
    EXPECT_EQ(local_asset_candidates("http://shell.localhost/"),
              (Keys{"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}));
    EXPECT_EQ(local_asset_candidates("http://shell.localhost/a\\b//c/"),
              (Keys{"/a/b/c", "/a/b/c.html", "/a/b/c/index.html", "/index.html"}));
    // Ports and user names belong to the origin, not to the path.
    EXPECT_EQ(local_asset_candidates("http://u@shell.localhost:8080/logo.svg")[0], "/logo.svg");
}

TEST(LocalOrigin, DecodesEscapesAsUtf8WithReplacementCharacters) {
    struct Case {
        std::string_view path;
        std::string_view key;
    };
    const Case cases[] = {
        {"/%D0%BA%D0%B0%D1%81%D1%81%D0%B0", "/касса"},
        {"/касса", "/касса"},
        {"/%FF", "/\uFFFD"},
        {"/%C3%28", "/\uFFFD("},                // a lead byte without its continuation
        {"/%E2%82", "/\uFFFD"},                 // a sequence cut short is one replacement
        {"/%ED%A0%80", "/\uFFFD\uFFFD\uFFFD"},  // surrogates are not UTF-8
        {"/%C0%AF", "/\uFFFD\uFFFD"},           // nor are overlong forms
        {"/%zz%4", "/%zz%4"},                   // a "%" without two hex digits stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(local_asset_candidates("shell://localhost" + std::string(c.path))[0], c.key) << c.path;
    }
}

TEST(LocalOrigin, GivesNothingOnlyWhenNoCandidateDecodes) {
    auto broken_page = brotli("PAGE");
    broken_page.resize(broken_page.size() - 1);
    const FixtureTable assets({{"/logo.svg", brotli("LOGO")}, {"/index.html", broken_page}});
    EXPECT_FALSE(serve_local_request(*assets.table, "shell://localhost/"));
    EXPECT_FALSE(serve_local_request(*assets.table, "shell://localhost/calendar"));
    const auto logo = serve_local_request(*assets.table, "shell://localhost/logo.svg");
    ASSERT_TRUE(logo);
    EXPECT_EQ(text_of(logo->body), "LOGO");
}

TEST(LocalOrigin, ContentTypeFollowsTheKeysExtension) {
    struct Case {
        std::string_view key;
        std::string_view type;
    };
    const Case cases[] = {
        {"/index.html", "text/html"},
        {"/logo.svg", "image/svg+xml"},
        {"/app.css", "text/css"},
        {"/app.js", "text/javascript"},
        {"/data.json", "application/json"},
        {"/icon.PNG", "image/png"},
        {"/font.woff2", "font/woff2"},
        {"/README", "application/octet-stream"},
        {"/archive.html.gz", "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
}

}  // namespace
}  // namespace brivelta::context
