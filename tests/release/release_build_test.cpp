// A release build, linked here with a context and an asset table compiled without the site's
// development address: its start page never tries that address, and a page there gets none of
// the grants, while the production site keeps them.

#include <source_location>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "context/admin_addresses.hpp"
#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "context/local_origin.hpp"
#include "context/origin.hpp"

namespace brivelta::context {
namespace {

// Built without a development address, the start page must list only the stored address and the
// production address as candidates, and name no development address anywhere in its text.
TEST(ReleaseBuild, StartPageListsOnlyTheProductionAddress) {
    EXPECT_FALSE(built_admin_addresses().development.has_value());

    const auto page = serve_local_request(*embedded_asset_table(), "shell://localhost/");
    ASSERT_TRUE(page.has_value());
    const std::string text(page->body.begin(), page->body.end());
    // The exact candidate array the page script must contain, down to newlines and indentation,
    // with the production address as its only literal.
    const std::string candidates = "const CANDIDATES = [\n  storedAddress(),\n  \"" +
                                   std::string(kAdminProductionAddress) + "\",\n].filter(Boolean);";
    // On a mismatch, the failure message shows the 120 characters starting at the array, so the
    // differing text can be read.
    EXPECT_NE(text.find(candidates), std::string::npos) << text.substr(text.find("const CANDIDATES"), 120);
    EXPECT_EQ(text.find(kAdminDevelopmentAddress), std::string::npos);
    // A second check that names the host and port directly, so it holds whatever text the
    // development constant carries.
    EXPECT_EQ(text.find("localhost:5173"), std::string::npos);
}

TEST(ReleaseBuild, DevelopmentOriginIsRefusedAndProductionAdmitted) {
    const AppContext context = build_app_context(embedded_asset_table(), std::source_location::current());
    const auto local_origin = local_origin_of("shell://localhost");
    ASSERT_TRUE(local_origin.has_value());
    // Each check uses the main window and main web view labels and the shell's local origin, and
    // varies only the command and the page address.
    const auto admit = [&](std::string_view command, std::string_view page) {
        return admit_command(AdmissionState::of(context), command, CallFacts{"main", "main", page}, *local_origin);
    };

    // Two plugin commands and one application command, each checked against both development pages
    // and both admitted pages.
    for (std::string_view command : {"plugin:app|version", "plugin:notification|notify", "save_snapshot"}) {
        SCOPED_TRACE(command);
        // Both the root and a deep path with a query must be refused, with the text of the
        // command-not-allowed refusal.
        for (std::string_view page : {"http://localhost:5173/", "http://localhost:5173/calendar?day=1"}) {
            const Admission refused = admit(command, page);
            ASSERT_TRUE(std::holds_alternative<Refused>(refused)) << page;
            EXPECT_EQ(std::get<Refused>(refused).message, "Command " + std::string(command) + " not allowed by ACL");
        }
        // For the same command, the production site and the local shell page keep the grant.
        EXPECT_TRUE(std::holds_alternative<Admitted>(admit(command, "https://admin.brivelta.ru/calendar")));
        EXPECT_TRUE(std::holds_alternative<Admitted>(admit(command, "shell://localhost/")));
    }
}

}  // namespace
}  // namespace brivelta::context
