// The bridge judges a document's address once, at its commit, and admits every later call by
// that judgement. It must decide exactly as judging the address on each call does.

#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "context/admin_addresses.hpp"
#include "context/admission.hpp"
#include "context/grant_table.hpp"
#include "context/permission_catalogs.hpp"

namespace brivelta::context {
namespace {

// Fails unless both admissions agree: first on which alternative they hold, then for a refusal on
// its message, and for an admission on kind, family, name and each grant's origin in order. Grants
// are compared only by origin: whether it is local, and for a remote origin its source text.
void expect_same(const Admission& by_address, const Admission& judged) {
    // Asserted before the std::get calls below, so a mismatch returns from the helper instead of
    // reaching a get on the wrong alternative.
    ASSERT_EQ(by_address.index(), judged.index());
    if (const auto* refused = std::get_if<Refused>(&by_address)) {
        EXPECT_EQ(std::get<Refused>(judged).message, refused->message);
        return;
    }
    const auto& expected = std::get<Admitted>(by_address);
    const auto& actual = std::get<Admitted>(judged);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.family, expected.family);
    EXPECT_EQ(actual.name, expected.name);
    ASSERT_EQ(actual.grants.has_value(), expected.grants.has_value());
    if (!expected.grants) return;
    ASSERT_EQ(actual.grants->size(), expected.grants->size());
    for (std::size_t i = 0; i < expected.grants->size(); ++i) {
        const GrantOrigin& want = (*expected.grants)[i].origin;
        const GrantOrigin& got = (*actual.grants)[i].origin;
        // Equal locality means got is remote whenever want is, so both remote pointers below are
        // dereferenced only for remote grants.
        ASSERT_EQ(got.is_local(), want.is_local());
        if (!want.is_local()) {
            EXPECT_EQ(got.remote->source_text(), want.remote->source_text());
        }
    }
}

// Runs every combination, 2 local origins × 12 pages × 6 commands × 2 windows × 2 flag values =
// 576 pairs of calls, once with the raw page text and once with the page judged up front.
TEST(JudgedAdmission, DecidesAsJudgingTheAddressOnEveryCall) {
    auto table = build_grant_table(build_permission_catalogs(), {kAdminProductionAddress, kAdminDevelopmentAddress});
    ASSERT_TRUE(table.has_value()) << table.error().text;
    const GrantTable denied;
    constexpr std::string_view pages[] = {
        "shell://localhost/",
        "shell://LOCALHOST/index.html",
        "shell://localhost:8080/",
        "http://shell.localhost/",
        "https://admin.brivelta.ru/x",
        "https://admin.brivelta.ru.evil.test/",
        "http://localhost:5173/",
        "http://127.0.0.1:5173/",
        "file:///index.html",
        "about:blank",
        "",
        "  https://admin.brivelta.ru/\t",
    };
    constexpr std::string_view commands[] = {
        "plugin:notification|notify", "save_snapshot", "load_snapshot", "plugin:nope|x",
        kChannelFetchCommand,         "plugin:app",
    };
    // Both texts are dereferenced without a check; origin_test shows that local_origin_of gives an
    // origin for each.
    for (std::string_view local_text : {"shell://localhost", "http://shell.localhost"}) {
        const Origin local_origin = *local_origin_of(local_text);
        for (std::string_view page : pages) {
            // Judged once per page, outside the command, window and flag loops, so one judgement
            // serves many calls.
            const PageAddress judged_page = PageAddress::of(page);
            for (std::string_view command : commands) {
                for (std::string_view window : {"main", "other"}) {
                    for (const bool app_acl_defined : {false, true}) {
                        SCOPED_TRACE(std::string(local_text) + " | " + std::string(page) + " | " +
                                     std::string(command) + " | " + std::string(window));
                        const AdmissionState state{&*table, &denied, app_acl_defined};
                        // Both calls share the state, command, window and local origin; only the
                        // form of the page fact differs.
                        expect_same(
                            admit_command(state, command, CallFacts{window, window, page}, local_origin),
                            admit_command(state, command, JudgedCallFacts{window, window, judged_page}, local_origin));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace brivelta::context
