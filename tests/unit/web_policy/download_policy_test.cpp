#include <gtest/gtest.h>

#include <string>

#include "context/admin_addresses.hpp"
#include "context/download_policy.hpp"

namespace brivelta::context {
namespace {

TEST(DownloadPolicy, TheDevelopmentAddressIsTheSitesOnlyInDevelopmentBuilds) {
    EXPECT_EQ(admin_site_addresses(false), (std::vector<std::string_view>{kAdminProductionAddress}));
    EXPECT_EQ(admin_site_addresses(true),
              (std::vector<std::string_view>{kAdminDevelopmentAddress, kAdminProductionAddress}));
}

TEST(DownloadPolicy, OnlyTheSitesOwnDocumentAndFilesAreAccepted) {
    using enum DownloadVerdict;
    struct Case {
        std::string document;
        std::string download;
        bool top_level;
        DownloadVerdict development;  // with the development address
        DownloadVerdict production;   // without it
    };
    const Case cases[] = {
        // The site's own files, by a link of its own page or a blob it made.
        {"https://admin.brivelta.ru/cash", "https://admin.brivelta.ru/export.csv", false, accept, accept},
        {"https://admin.brivelta.ru/cash", "blob:https://admin.brivelta.ru/4f1c-9a", false, accept, accept},
        {"https://ADMIN.brivelta.ru:443/", "BLOB:https://admin.brivelta.ru/4f1c", false, accept, accept},
        {"http://localhost:5173/clients", "blob:http://localhost:5173/77", false, accept, not_admin_site},
        // The window itself was sent to a file elsewhere (a storage server the site redirects to).
        {"https://admin.brivelta.ru/", "https://files.example.net/x.pdf", true, accept, accept},
        // A frame of another origin inside the site's page.
        {"https://admin.brivelta.ru/", "https://ads.example.net/x.exe", false, foreign_source, foreign_source},
        {"https://admin.brivelta.ru/", "blob:https://ads.example.net/1", false, foreign_source, foreign_source},
        {"http://localhost:5173/", "blob:http://127.0.0.1:5173/1", false, foreign_source, not_admin_site},
        // data: addresses carry no origin: nobody can tell which frame made them.
        {"https://admin.brivelta.ru/", "data:text/csv,a,b", false, foreign_source, foreign_source},
        {"https://admin.brivelta.ru/", "blob:null/1", false, foreign_source, foreign_source},
        // Any other page: the start page, a foreign site, a look-alike, nothing yet.
        {"shell://localhost/", "blob:shell://localhost/1", false, not_admin_site, not_admin_site},
        {"http://127.0.0.1:5173/", "http://127.0.0.1:5173/f.txt", true, not_admin_site, not_admin_site},
        {"http://admin.brivelta.ru/", "http://admin.brivelta.ru/f.txt", true, not_admin_site, not_admin_site},
        {"https://admin.brivelta.ru.evil.example/", "https://admin.brivelta.ru/f", true, not_admin_site,
         not_admin_site},
        {"https://admin.brivelta.ru:8443/", "https://admin.brivelta.ru:8443/f", false, not_admin_site, not_admin_site},
        {"", "https://admin.brivelta.ru/f", true, not_admin_site, not_admin_site},
        {"about:blank", "https://admin.brivelta.ru/f", true, not_admin_site, not_admin_site},
    };
    const auto development = admin_site_addresses(true);
    const auto production = admin_site_addresses(false);
    for (const Case& c : cases) {
        const DownloadFacts facts{c.document, c.download, c.top_level};
        EXPECT_EQ(judge_download(facts, development), c.development) << c.document << " " << c.download;
        EXPECT_EQ(judge_download(facts, production), c.production) << c.document << " " << c.download;
    }
}

}  // namespace
}  // namespace brivelta::context
