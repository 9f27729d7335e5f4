/*
 * Unit tests for the application context builder. They check that parse_semver accepts only
 * complete versions and prints them back unchanged. They check the fixed configuration, package,
 * icon and permission fields that build_app_context produces. Further tests cover how the
 * development origin changes the grants, and how a product name override spreads to three fields.
 * Failing builds must panic at the caller's source_location, and the last test samples pixels of
 * the default window icon. Each build gets a fresh table from empty_assets and takes ownership of
 * it, and the tests compare raw pointers to show the same table object ends up in the context.
 */
#include <source_location>
#include <string>

#include <gtest/gtest.h>

#include "context/app_context.hpp"
#include "context/asset_table.hpp"
#include "context/window_icon.hpp"
#include "platform/panic.hpp"

namespace brivelta::context {
namespace {

// Builds an asset table from an empty list. On failure it records a non-fatal test failure and
// returns nullptr, so the calling test keeps running instead of aborting here.
std::unique_ptr<AssetTable> empty_assets() {
    auto table = AssetTable::create({});
    EXPECT_TRUE(table.has_value());
    return table ? std::move(*table) : nullptr;
}

// A version is accepted only with exactly three numeric parts and no leading zeros in numeric
// parts ("01.1.0", "-01"). Pre-release and build suffixes must be non-empty, dot-separated, free
// of empty pieces or '_', and not followed by trailing text or preceded by a 'v'. Hyphens inside
// the pre-release ("x-y-z.--") and a leading zero in build metadata ("build.007") are allowed, and
// the major part may reach 18446744073709551615 but not one more.
TEST(SemVer, ParsesCompleteVersionsOnly) {
    struct Row {
        std::string_view text;
        std::optional<SemVer> version;
    };
    const Row rows[] = {
        {"0.1.0", SemVer{0, 1, 0, "", ""}},
        {"1.2.3-alpha.1+build.007", SemVer{1, 2, 3, "alpha.1", "build.007"}},
        {"1.0.0-x-y-z.--", SemVer{1, 0, 0, "x-y-z.--", ""}},
        {"1.0.0+exp.sha.5114f85", SemVer{1, 0, 0, "", "exp.sha.5114f85"}},
        {"18446744073709551615.0.0", SemVer{18446744073709551615u, 0, 0, "", ""}},
        {"0.1", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"0.1.0.0", std::nullopt},
        {"01.1.0", std::nullopt},
        {"0.1.0-", std::nullopt},
        {"0.1.0+", std::nullopt},
        {"0.1.0-01", std::nullopt},
        {"0.1.0-a..b", std::nullopt},
        {"0.1.0-a_b", std::nullopt},
        {"0.1.0 ", std::nullopt},
        {"v0.1.0", std::nullopt},
        {"0.-1.0", std::nullopt},
        {"18446744073709551616.0.0", std::nullopt},
    };
    // Presence is compared first so that a wrong accept or reject is reported with its text, and
    // values are compared only when both sides hold one.
    for (const Row& row : rows) {
        auto parsed = parse_semver(row.text);
        EXPECT_EQ(parsed.has_value(), row.version.has_value()) << row.text;
        if (parsed && row.version) {
            EXPECT_EQ(*parsed, *row.version) << row.text;
            // Printing must reproduce the input exactly, so empty pre-release and build parts add
            // no separator: SemVer{0, 1, 0, "", ""} prints as "0.1.0".
            EXPECT_EQ(to_string(*parsed), row.text);
        }
    }
}

TEST(AppContext, HoldsTheProgramsConfiguration) {
    auto assets = empty_assets();
    // The raw pointer is kept before the move so the checks further down can show that this same
    // table object is now owned by the context, and stays owned after the context itself is moved.
    const AssetTable* given = assets.get();
    AppContext context = build_app_context(std::move(assets), std::source_location::current());
    const AppConfig& config = context.config;

    EXPECT_EQ(config.product_name, "Бривельта");
    EXPECT_EQ(config.version, "0.1.0");
    EXPECT_EQ(config.identifier, "ru.brivelta.desktop");
    EXPECT_EQ(config.build.frontend_folder, "../ui");
    EXPECT_FALSE(config.build.dev_address.has_value());
    EXPECT_EQ(config.bundle.icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_TRUE(config.plugins.empty());
    EXPECT_TRUE(config.app.global_page_api);
    EXPECT_FALSE(config.app.tray.has_value());
    EXPECT_FALSE(config.app.security.csp.has_value());
    EXPECT_FALSE(config.app.security.freeze_prototype);
    EXPECT_FALSE(config.app.security.headers.has_value());
    EXPECT_EQ(config.app.security.isolation, PageIsolation::direct);

    EXPECT_EQ(context.package.name, "Бривельта");
    // The configuration holds the version as text, while the package holds it parsed; both must
    // describe the same 0.1.0.
    EXPECT_EQ(context.package.version, (SemVer{0, 1, 0, "", ""}));
    EXPECT_EQ(to_string(context.package.version), "0.1.0");
    EXPECT_EQ(context.package.authors, "");
    EXPECT_EQ(context.package.description, "Тессаро — десктопное приложение (Windows/macOS)");
    EXPECT_EQ(context.package.package_name, "tessaro-desktop");

    EXPECT_FALSE(context.app_icon.has_value());
    EXPECT_FALSE(context.tray_icon.has_value());
    // The default window icon is 32 by 32 RGBA, so 32 * 32 * 4 = 4096 bytes. The data pointer
    // comparison shows the icon refers to the kDefaultWindowIconRgba storage rather than a
    // separate buffer.
    ASSERT_TRUE(context.default_window_icon.has_value());
    EXPECT_EQ(context.default_window_icon->width, 32u);
    EXPECT_EQ(context.default_window_icon->height, 32u);
    EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);
    EXPECT_EQ(context.default_window_icon->rgba.data(), kDefaultWindowIconRgba.data());  // borrowed

    EXPECT_EQ(context.permission_catalogs.size(), 12u);
    EXPECT_EQ(context.grant_table.size(), 111u);  // 110 built-in commands and "save_snapshot"
    EXPECT_TRUE(context.denied_table.empty());
    EXPECT_TRUE(context.command_scopes.empty());
    EXPECT_TRUE(context.global_scopes.empty());
    EXPECT_TRUE(context.command_scope_cache.empty());
    EXPECT_TRUE(context.global_scope_cache.empty());
    EXPECT_FALSE(context.app_acl_defined);
    EXPECT_EQ(context.assets.get(), given);
    ASSERT_TRUE(context.page_api_scripts.has_value());
    // The first page script's data pointer must equal that of page_api_script_texts()[0], so the
    // context refers to the shared script text.
    EXPECT_EQ((*context.page_api_scripts)[0].data(), page_api_script_texts()[0].data());

    // Moving hands everything over.
    AppContext moved = std::move(context);
    EXPECT_EQ(moved.assets.get(), given);
    EXPECT_EQ(moved.grant_table.size(), 111u);
}

// Checks every window option the program sets, then compares against a default-constructed
// WindowSpec to show which options differ from the defaults.
TEST(AppContext, MainWindowDefinition) {
    AppContext context = build_app_context(empty_assets(), std::source_location::current());
    ASSERT_EQ(context.config.app.windows.size(), 1u);
    const WindowSpec& w = context.config.app.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, (WindowPage{WindowPage::Kind::asset, "index.html"}));
    EXPECT_EQ(w.title, "Бривельта");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 860);
    EXPECT_EQ(w.minWidth, 980);
    EXPECT_EQ(w.minHeight, 640);
    EXPECT_FALSE(w.maxWidth || w.maxHeight || w.x || w.y || w.userAgent || w.devtools || w.dataDirectory);
    EXPECT_TRUE(w.dragDropEnabled && w.resizable && w.maximizable && w.minimizable && w.closable);
    EXPECT_TRUE(w.focus && w.focusable && w.visible && w.decorations && w.shadow);
    EXPECT_FALSE(w.center || w.fullscreen || w.transparent || w.maximized || w.alwaysOnTop || w.skipTaskbar);
    EXPECT_FALSE(w.incognito || w.zoomHotkeysEnabled || w.useHttpsScheme);

    // The options a definition leaves out: the five the program sets differ, nothing else does.
    const WindowSpec left_out;
    EXPECT_EQ(left_out.width, 800);
    EXPECT_EQ(left_out.height, 600);
    EXPECT_FALSE(left_out.minWidth || left_out.minHeight);
    EXPECT_EQ(left_out.title, kDefaultWindowTitle);
    // Copies the main window and resets only the five program-set fields to their defaults, then
    // compares a sample of the remaining fields. For example, label "main" must equal the default
    // label, which shows that "main" is also the default.
    WindowSpec five_reset = w;
    five_reset.title = left_out.title;
    five_reset.width = left_out.width;
    five_reset.height = left_out.height;
    five_reset.minWidth = left_out.minWidth;
    five_reset.minHeight = left_out.minHeight;
    EXPECT_EQ(five_reset.label, left_out.label);
    EXPECT_EQ(five_reset.url, left_out.url);
    EXPECT_EQ(five_reset.create, left_out.create);
    EXPECT_EQ(five_reset.center, left_out.center);
    EXPECT_EQ(five_reset.visible, left_out.visible);
    EXPECT_EQ(five_reset.focus, left_out.focus);
}

// The built context follows the build's own option: "plugin:app|version" carries 3 grants when
// BRIVELTA_DEVELOPMENT_ADDRESS_OPTION is set and 2 otherwise.
TEST(AppContext, GrantsTheDevelopmentOriginOnlyWhenTheBuildKnowsIt) {
    const AppContext built = build_app_context(empty_assets(), std::source_location::current());
    EXPECT_EQ(built.grant_table.at("plugin:app|version").size(), BRIVELTA_DEVELOPMENT_ADDRESS_OPTION ? 3u : 2u);

    // Clearing development_origin gives the release shape: all 111 keys keep exactly two grants,
    // the second of which is always the production address.
    ContextInputs without;
    without.development_origin = std::nullopt;
    const AppContext release = build_app_context_from(without, empty_assets(), std::source_location::current());
    EXPECT_EQ(release.grant_table.size(), 111u);
    for (const auto& [key, grants] : release.grant_table) {
        ASSERT_EQ(grants.size(), 2u) << key;
        EXPECT_EQ(grants[1].origin.remote->source_text(), kAdminProductionAddress) << key;
    }
}

TEST(AppContext, ProductNameReachesAllThreePlaces) {
    ContextInputs inputs;
    inputs.product_name = "Другое имя";
    AppContext context = build_app_context_from(inputs, empty_assets(), std::source_location::current());
    EXPECT_EQ(context.config.product_name, "Другое имя");
    EXPECT_EQ(context.config.app.windows.at(0).title, "Другое имя");
    EXPECT_EQ(context.package.name, "Другое имя");
}

TEST(AppContext, FailingStepPanicsAtTheCallSite) {
    struct Row {
        ContextInputs inputs;
        std::string_view message_start;
        std::string_view message_end;
    };
    ContextInputs bad_version;
    bad_version.version_text = "0.1";
    ContextInputs bad_pattern;
    bad_pattern.production_origin = "https://*.brivelta.ru";
    const Row rows[] = {
        {bad_version, "parsing the version text returned an error: ",
         "Error { text: \"unexpected end of input while parsing the patch version\" }"},
        {bad_pattern, "building the grant table returned an error: ",
         "at 8: expected a host name ('*' is not part of a literal origin)\" }"},
    };
    for (const Row& row : rows) {
        // The location is captured here and passed down, so the report's line and column must
        // equal this line. A location inside the builder would fail the check.
        const std::source_location site = std::source_location::current();
        // catch_panic returns a report only if the lambda panicked. The built context is discarded
        // because only the panic matters here.
        auto report = platform::catch_panic([&] { (void)build_app_context_from(row.inputs, empty_assets(), site); });
        ASSERT_TRUE(report.has_value()) << row.message_start;
        EXPECT_EQ(report->line, site.line());
        EXPECT_EQ(report->column, site.column());
        EXPECT_TRUE(std::string_view(report->file).ends_with("app_context_test.cpp")) << report->file;
        ASSERT_TRUE(report->message.has_value());
        // Start and end are checked separately, so the middle of the message may carry any further
        // detail.
        EXPECT_TRUE(report->message->starts_with(row.message_start)) << *report->message;
        EXPECT_TRUE(report->message->ends_with(row.message_end)) << *report->message;
    }
}

TEST(WindowIcon, ArtworkIsOpaqueInsideAndClearAtTheCorners) {
    const auto& rgba = kDefaultWindowIconRgba;
    // Pixels are row-major, four bytes each: pixel (31, 31) starts at (31 * 32 + 31) * 4 = 4092,
    // so its alpha is byte 4095, the last of the 4096.
    auto pixel = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * 32 + x) * 4]; };
    EXPECT_EQ(pixel(0, 0)[3], 0);  // rounded corner
    EXPECT_EQ(pixel(31, 31)[3], 0);
    // An interior pixel must be fully opaque with these exact colour bytes, while the stem pixel
    // must have all three colour channels at 255.
    const std::uint8_t* violet = pixel(4, 16);
    EXPECT_EQ(violet[0], 0x7C);
    EXPECT_EQ(violet[1], 0x3A);
    EXPECT_EQ(violet[2], 0xED);
    EXPECT_EQ(violet[3], 255);
    const std::uint8_t* mark = pixel(11, 16);  // the letter's stem
    EXPECT_EQ(mark[0], 255);
    EXPECT_EQ(mark[1], 255);
    EXPECT_EQ(mark[2], 255);
}

}  // namespace
}  // namespace brivelta::context
