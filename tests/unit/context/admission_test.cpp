// The admission rule over the program's grant table, for both local origins a backend may
// use: "http://shell.localhost" and "shell://localhost".

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "context/admin_addresses.hpp"
#include "context/admission.hpp"
#include "context/grant_table.hpp"
#include "context/permission_catalogs.hpp"

namespace brivelta::context {
namespace {

// A built-in command in the "plugin:family|name" form. The configuration table below admits it
// from the start, production and development pages only.
constexpr std::string_view kNotify = "plugin:notification|notify";

// Builds the real grant table from the permission catalogs with both administration addresses, so
// production and development origins both carry grants. The deny table starts empty, and tests may
// add to it.
class AdmissionRule : public ::testing::Test {
protected:
    void SetUp() override {
        auto table =
            build_grant_table(build_permission_catalogs(), {kAdminProductionAddress, kAdminDevelopmentAddress});
        // A failed ASSERT in SetUp ends that test before any admission is tried against an empty
        // table.
        ASSERT_TRUE(table.has_value()) << table.error().text;
        grants_ = std::move(*table);
    }

    // The state points at the fixture's tables rather than holding them, so entries a test adds to
    // denied_ take effect on every later admit call in that test.
    AdmissionState state(bool app_acl_defined = false) const { return {&grants_, &denied_, app_acl_defined}; }

    // A local origin text that fails to parse is reported as a failure, but returns a default
    // Origin so the rest of the test still runs.
    static Origin local(std::string_view text) {
        auto origin = local_origin_of(text);
        EXPECT_TRUE(origin.has_value()) << text;
        return origin.value_or(Origin{});
    }

    // The one label stands for both the window and the web view in CallFacts (window first, web
    // view second). Tests that need them to differ call resolve_grants directly.
    Admission admit(std::string_view command, std::string_view page, const Origin& local_origin,
                    std::string_view window = "main", bool app_acl_defined = false) const {
        return admit_command(state(app_acl_defined), command, CallFacts{window, window, page}, local_origin);
    }

    GrantTable grants_;
    GrantTable denied_;
};

// Every page row is checked once under each of these, since a backend may run under either local
// origin.
const std::vector<std::string_view> kLocalOrigins = {"http://shell.localhost", "shell://localhost"};

// One expected outcome per page address; `why` only labels the trace when a row fails.
struct PageRow {
    std::string_view page;
    bool admitted;
    std::string_view why;
};

// Pages that are not local under either local origin: the remote patterns alone decide.
const PageRow kRemotePages[] = {
    {"https://admin.brivelta.ru/", true, "production origin"},
    {"https://admin.brivelta.ru/calendar/today?day=2024-05-01#top", true, "any path, query, fragment"},
    {"https://admin.brivelta.ru", true, "no path"},
    {"https://ADMIN.Brivelta.RU/", true, "the URL standard lower-cases hosts: same origin"},
    {"https://%61dmin.brivelta.ru/", true, "percent-escapes in a host are decoded: same origin"},
    {"https://admin.brivelta.ru:443/", true, "default port written out is the default port"},
    {"https://x@admin.brivelta.ru/", true, "userinfo is not part of the origin"},
    {"https://admin.brivelta.ru\\@evil.test/", true, "a backslash ends the authority: host is admin"},
    {"  https://admin.brivelta.ru/\t", true, "surrounding spaces and tabs are stripped"},
    {"https://admin.brivelta.ru@evil.test/", false, "userinfo attack: host is evil.test"},
    {"https://admin.brivelta.ru.evil.test/", false, "host that ends with the admin host"},
    {"https://evil.test/admin.brivelta.ru", false, "admin host only in the path"},
    {"https://evil.test/?https://admin.brivelta.ru", false, "admin address only in the query"},
    {"https://xadmin.brivelta.ru/", false, "other host"},
    {"https://admin.brivelta.ru.:443/", false, "trailing dot is another host as written"},
    {"https://admin.brivelta.ru:8443/", false, "production host on another port"},
    {"http://admin.brivelta.ru/", false, "production host over http"},
    {"wss://admin.brivelta.ru/", false, "production host over wss"},
    {"https://admin.brivelta.ru:99999/", false, "invalid port: no origin"},
    {"blob:https://admin.brivelta.ru/0b1c", false, "blob addresses are refused"},
    {"http://localhost:5173/", true, "development origin"},
    {"http://localhost:5173/clients?q=1#x", true, "any path, query, fragment"},
    {"http://LOCALHOST:5173", true, "case-folded host"},
    {"http://localhost:05173/", true, "leading zeros in a port are the same port"},
    {"http://localhost:5174/", false, "development host on another port"},
    {"http://localhost/", false, "development host on the default port"},
    {"https://localhost:5173/", false, "development port over https"},
    {"http://127.0.0.1:5173/", false, "IPv4 loopback: hosts are never resolved"},
    {"http://0x7f.1:5173/", false, "IPv4 loopback, hexadecimal short form"},
    {"http://2130706433:5173/", false, "IPv4 loopback as one number"},
    {"http://[::1]:5173/", false, "IPv6 loopback"},
    {"http://[0:0:0:0:0:0:0:1]:5173/", false, "IPv6 loopback, long form"},
    {"http://localhost.:5173/", false, "trailing dot"},
    {"http://localhost:5173.evil.test/", false, "port that is not a number: no origin"},
    {"http://evil.test/#http://localhost:5173", false, "development address only in the fragment"},
    {"http://shell.localhost:8080/", false, "local host on another port"},
    {"https://shell.localhost/", false, "local host over https"},
    {"http://shell.localhost.evil.test/", false, "host that ends with the local host"},
    {"shell://localhost:8080/", false, "shell scheme on another port"},
    {"file:///index.html", false, "file pages have an opaque origin"},
    {"data:text/html,<p>x</p>", false, "data pages have an opaque origin"},
    {"about:blank", false, "opaque"},
    {"", false, "no address"},
    {"not a url", false, "no scheme"},
};

// The site's snapshot command is granted by the same data as the built-in commands, so the
// same origins, and only they, reach it.
TEST_F(AdmissionRule, RemotePagesAreAdmittedOnlyByTheirExactOrigin) {
    // save_snapshot is an application command, but it is checked against the same rows as the
    // built-in notify.
    for (std::string_view command : {kNotify, std::string_view("save_snapshot")}) {
        for (std::string_view local_text : kLocalOrigins) {
            const Origin local_origin = local(local_text);
            for (const PageRow& row : kRemotePages) {
                // The trace names command, local origin, page and reason, so a failure points at
                // one row among the many combinations.
                SCOPED_TRACE(std::string(command) + " | " + std::string(local_text) + " | " + std::string(row.page) +
                             " | " + std::string(row.why));
                Admission result = admit(command, row.page, local_origin);
                if (row.admitted) {
                    ASSERT_TRUE(std::holds_alternative<Admitted>(result));
                    const auto& admitted = std::get<Admitted>(result);
                    ASSERT_TRUE(admitted.grants.has_value());
                    // An admitted remote page matches exactly one grant, and it is the remote one,
                    // never the local grant it shares the key with.
                    ASSERT_EQ(admitted.grants->size(), 1u);
                    EXPECT_FALSE(admitted.grants->front().origin.is_local());
                } else {
                    ASSERT_TRUE(std::holds_alternative<Refused>(result));
                    // The refusal text is the same as not_allowed_text, so a page cannot tell an
                    // unknown origin from an unknown command.
                    EXPECT_EQ(std::get<Refused>(result).message,
                              "Command " + std::string(command) + " not allowed by ACL");
                }
            }
        }
    }
}

struct LocalRow {
    std::string_view local_origin;
    std::string_view page;
    bool local;
};

const LocalRow kLocalPages[] = {
    {"http://shell.localhost", "http://shell.localhost/", true},
    {"http://shell.localhost", "http://shell.localhost", true},
    {"http://shell.localhost", "http://shell.localhost/index.html?x=1#y", true},
    {"http://shell.localhost", "http://SHELL.localhost/", true},
    {"http://shell.localhost", "http://shell.localhost:80/", true},
    {"http://shell.localhost", "http://shell.localhost:8080/", false},
    {"http://shell.localhost", "https://shell.localhost/", false},
    {"http://shell.localhost", "shell://localhost/", false},
    {"http://shell.localhost", "http://x@shell.localhost.evil.test/", false},
    {"shell://localhost", "shell://localhost/", true},
    {"shell://localhost", "shell://localhost/index.html?x#y", true},
    {"shell://localhost", "SHELL://LocalHost/", true},
    {"shell://localhost", "shell://localhost:80/", false},
    {"shell://localhost", "shell://localhost.evil.test/", false},
    {"shell://localhost", "shell:localhost", false},
    {"shell://localhost", "shell:\\\\localhost\\", false},
    {"shell://localhost", "http://shell.localhost/", false},
    {"shell://localhost", "http://localhost/", false},
};

TEST_F(AdmissionRule, OnlyTheExactLocalOriginIsLocal) {
    for (const LocalRow& row : kLocalPages) {
        SCOPED_TRACE(std::string(row.local_origin) + " | " + std::string(row.page));
        const Origin local_origin = local(row.local_origin);
        // An application command without grants needs none from a local page; from any other
        // page it is refused, which makes it a probe for "local".
        Admission app = admit("load_snapshot", row.page, local_origin);
        EXPECT_EQ(std::holds_alternative<Admitted>(app), row.local);
        // The built-in command gives a second probe: it is admitted exactly when the page is
        // local, and then through the local grant.
        Admission built_in = admit(kNotify, row.page, local_origin);
        ASSERT_EQ(std::holds_alternative<Admitted>(built_in), row.local);
        if (row.local) {
            EXPECT_TRUE(std::get<Admitted>(built_in).grants->front().origin.is_local());
        }
    }
}

TEST_F(AdmissionRule, ConfigurationTable) {
    // The enumerators index `admitted` and `pages`, and the loop below steps through them as ints
    // from start to other.
    enum Page { start, production, development, other };
    struct Row {
        std::string_view command;
        bool admitted[4];  // by page
    };
    // load_snapshot and unknown names pass only from the start page, being application commands
    // without grants. Global-shortcut, window close and web-view creation are refused everywhere.
    // The channel fetch command is the one row admitted even from an unrelated site.
    const Row rows[] = {
        {kNotify, {true, true, true, false}},
        {"plugin:window|show", {true, true, true, false}},
        {"plugin:app|shell_version", {true, true, true, false}},
        {"plugin:global-shortcut|register", {false, false, false, false}},
        {"plugin:global-shortcut|unregister_all", {false, false, false, false}},
        {"save_snapshot", {true, true, true, false}},
        {"load_snapshot", {true, false, false, false}},
        {"no_such_command", {true, false, false, false}},
        {"plugin:window|close", {false, false, false, false}},
        {"plugin:webview|create_webview_window", {false, false, false, false}},
        {"plugin:app", {false, false, false, false}},
        {"plugin:notification|notify|extra", {false, false, false, false}},
        {"plugin:notification|", {false, false, false, false}},
        {"PLUGIN:notification|notify", {true, false, false, false}},  // an application name
        {kChannelFetchCommand, {true, true, true, true}},
    };
    for (std::string_view local_text : kLocalOrigins) {
        const Origin local_origin = local(local_text);
        // The start page is the local origin with "/" appended; the other three pages are the same
        // under both local origins.
        const std::string pages[4] = {std::string(local_text) + "/", "https://admin.brivelta.ru/calendar",
                                      "http://localhost:5173/", "https://example.com/"};
        for (const Row& row : rows) {
            for (int page = start; page <= other; ++page) {
                SCOPED_TRACE(std::string(row.command) + " from " + pages[page]);
                Admission result = admit(row.command, pages[page], local_origin);
                if (row.admitted[page]) {
                    EXPECT_TRUE(std::holds_alternative<Admitted>(result));
                } else {
                    ASSERT_TRUE(std::holds_alternative<Refused>(result));
                    EXPECT_EQ(std::get<Refused>(result).message,
                              "Command " + std::string(row.command) + " not allowed by ACL");
                }
            }
        }
    }
}

TEST_F(AdmissionRule, AdmittedCallsCarryFamilyNameAndMatchingGrants) {
    const Origin local_origin = local("shell://localhost");
    // `std::get` throws if the call was refused, so a wrong refusal fails the test rather than
    // passing quietly.
    auto built_in = std::get<Admitted>(admit(kNotify, "https://admin.brivelta.ru/", local_origin));
    EXPECT_EQ(built_in.kind, CommandKind::built_in);
    EXPECT_EQ(built_in.family, "notification");
    EXPECT_EQ(built_in.name, "notify");
    ASSERT_EQ(built_in.grants->size(), 1u);
    // The one matching grant is the production origin's, with its source text exactly as the
    // address constant is written.
    EXPECT_EQ(built_in.grants->front().origin.remote->source_text(), kAdminProductionAddress);

    auto application = std::get<Admitted>(admit("load_snapshot", "shell://localhost/", local_origin));
    EXPECT_EQ(application.kind, CommandKind::application);
    EXPECT_EQ(application.name, "load_snapshot");
    // An application command with no grant key is admitted from a local page with no grant list at
    // all (nullopt), not an empty one.
    EXPECT_FALSE(application.grants.has_value());

    auto granted = std::get<Admitted>(admit("save_snapshot", "http://localhost:5173/calendar", local_origin));
    EXPECT_EQ(granted.kind, CommandKind::application);
    EXPECT_EQ(granted.name, "save_snapshot");
    ASSERT_TRUE(granted.grants.has_value());
    ASSERT_EQ(granted.grants->size(), 1u);
    // From the development page the matching grant is the development origin's, not production's.
    EXPECT_EQ(granted.grants->front().origin.remote->source_text(), kAdminDevelopmentAddress);

    // The channel fetch command is admitted from any page, under the family "__SHELL_CHANNEL__",
    // and carries no grants.
    auto channel = std::get<Admitted>(admit(kChannelFetchCommand, "https://example.com/", local_origin));
    EXPECT_EQ(channel.family, "__SHELL_CHANNEL__");
    EXPECT_EQ(channel.name, "fetch");
    EXPECT_FALSE(channel.grants.has_value());
}

TEST_F(AdmissionRule, WindowLabelMustBeMainExactly) {
    const Origin local_origin = local("http://shell.localhost");
    // Case variants, a trailing space, a suffix, the empty label and "*" are all refused, from the
    // remote page and the local one alike.
    for (std::string_view window : {"Main", "MAIN", "main ", "main2", "", "*"}) {
        SCOPED_TRACE(window);
        EXPECT_TRUE(
            std::holds_alternative<Refused>(admit(kNotify, "https://admin.brivelta.ru/", local_origin, window)));
        EXPECT_TRUE(std::holds_alternative<Refused>(admit(kNotify, "http://shell.localhost/", local_origin, window)));
    }
    // The web view's label alone does not stand in for the window's: no grant has web-view patterns.
    EXPECT_FALSE(resolve_grants(state(), kNotify, CallFacts{"other", "main", "http://shell.localhost/"}, local_origin));
    // With the window labelled "main", a web view labelled "other" still resolves grants.
    EXPECT_TRUE(resolve_grants(state(), kNotify, CallFacts{"main", "other", "http://shell.localhost/"}, local_origin));
}

TEST_F(AdmissionRule, DeniedEntryOverridesItsGrantsForTheOriginItMatches) {
    const Origin local_origin = local("shell://localhost");
    // A deny entry for notify with the local origin and no window or web-view patterns.
    denied_[std::string(kNotify)].push_back(CommandGrant{GrantOrigin::local(), {}, {}, std::nullopt});
    EXPECT_TRUE(std::holds_alternative<Refused>(admit(kNotify, "shell://localhost/", local_origin)));
    EXPECT_TRUE(std::holds_alternative<Admitted>(admit(kNotify, "https://admin.brivelta.ru/", local_origin)));
    // The deny entry removes only the local page's access to notify; the production page and
    // another notification command are still admitted.
    EXPECT_TRUE(
        std::holds_alternative<Admitted>(admit("plugin:notification|show", "shell://localhost/", local_origin)));
}

TEST_F(AdmissionRule, DeclaredApplicationPermissionsRequireAGrantEvenLocally) {
    const Origin local_origin = local("shell://localhost");
    // With the application declaring its own permissions, an ungranted application command loses
    // its local pass and is refused like a remote call.
    Admission result = admit("load_snapshot", "shell://localhost/", local_origin, "main", /*app_acl_defined=*/true);
    ASSERT_TRUE(std::holds_alternative<Refused>(result));
    EXPECT_EQ(std::get<Refused>(result).message, "Command load_snapshot not allowed by ACL");
    // "save_snapshot" carries a local grant of its own, like every key of the table.
    EXPECT_TRUE(std::holds_alternative<Admitted>(
        admit("save_snapshot", "shell://localhost/", local_origin, "main", /*app_acl_defined=*/true)));
}

// The texts used for refusals that come after admission, when no command or plugin answers the
// admitted name.
TEST(AdmissionTexts, RefusalsAfterDispatch) {
    EXPECT_EQ(command_not_found_text("frobnicate"), "Command frobnicate not found");
    EXPECT_EQ(plugin_not_found_text("tray"), "plugin tray not found");
    EXPECT_EQ(not_allowed_text("plugin:app"), "Command plugin:app not allowed by ACL");
}

}  // namespace
}  // namespace brivelta::context
