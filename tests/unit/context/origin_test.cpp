// Origins the admission rule depends on. The URL standard's own cases run in
// url_conformance_test.cpp; these are the forms the program meets or is attacked with.

#include <gtest/gtest.h>

#include "context/origin.hpp"

namespace brivelta::context {
namespace {

struct Row {
    std::string_view address;
    std::optional<std::string_view> origin;  // serialised, nothing for no tuple origin
};

// Takes the parser as a plain function pointer, so one table format serves both origin_of and
// local_origin_of. ASSERT_TRUE returns from this helper, so a missing origin skips the rest of
// that table.
void expect_origins(const std::vector<Row>& rows, std::optional<Origin> (*parse)(std::string_view)) {
    for (const Row& row : rows) {
        auto origin = parse(row.address);
        if (row.origin) {
            ASSERT_TRUE(origin.has_value()) << row.address;
            EXPECT_EQ(origin->serialize(), *row.origin) << row.address;
        } else {
            // gtest streams the message only when the expectation fails, which is when an origin
            // exists, so serialize is only called on a value.
            EXPECT_FALSE(origin.has_value()) << row.address << " gave " << origin->serialize();
        }
    }
}

TEST(Origin, SpecialSchemes) {
    expect_origins(
        {
            {"https://admin.brivelta.ru/calendar?x#y", "https://admin.brivelta.ru"},
            {"HTTPS://Admin.Brivelta.RU:443", "https://admin.brivelta.ru"},
            {"https:admin.brivelta.ru", "https://admin.brivelta.ru"},
            {"https:\\\\admin.brivelta.ru\\x", "https://admin.brivelta.ru"},
            {"\x01 https://a.test/ \x1f", "https://a.test"},
            {"ht\ttp://a.\ntest:8\r0/", "http://a.test"},
            {"http://user:pa:ss@a.test:8080/", "http://a.test:8080"},
            {"http://a@b@c.test/", "http://c.test"},
            {"http://0x7f.1/", "http://127.0.0.1"},
            {"http://0177.0.0.1/", "http://127.0.0.1"},
            {"http://2130706433/", "http://127.0.0.1"},
            {"http://127.1:80/", "http://127.0.0.1"},
            {"http://[0:0:0:0:0:0:0:1]:5173/", "http://[::1]:5173"},
            {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]"},
            {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]"},
            {"ws://a.test:80/", "ws://a.test"},
            {"wss://a.test:443/", "wss://a.test"},
            {"ftp://a.test:21/", "ftp://a.test"},
            {"http://%41.test/", "http://a.test"},
            {"http://a.test:/", "http://a.test"},
            // Failures and opaque origins.
            {"http://a.test:65536/", std::nullopt},
            {"http://a.test:8o/", std::nullopt},
            {"http://user@/", std::nullopt},
            {"http:///", std::nullopt},
            {"http://a b.test/", std::nullopt},
            {"http://a%20b.test/", std::nullopt},
            {"http://a%2Fb.test/", std::nullopt},
            {"http://256.0.0.1/", std::nullopt},
            {"http://1.2.3.4.5/", std::nullopt},
            {"http://[::1/", std::nullopt},
            {"http://[1::2::3]/", std::nullopt},
            {"http://п.test/", std::nullopt},  // IDNA is left out: refused
            {"http://xn--e1a.test/", std::nullopt},
            {"file:///etc/passwd", std::nullopt},
            {"blob:https://a.test/x", std::nullopt},
            {"javascript:alert(1)", std::nullopt},
            {"shell://localhost/", std::nullopt},  // not a special scheme: opaque
            {"//a.test/", std::nullopt},
            {"", std::nullopt},
        },
        origin_of);
}

// Unlike http, shell has no default port, so :80 stays in the origin. Forms without two slashes or
// without a host give none, and the http form of the local origin is accepted too.
TEST(Origin, ShellSchemeForTheLocalOriginOnly) {
    expect_origins(
        {
            {"shell://localhost", "shell://localhost"},
            {"shell://localhost/index.html?x#y", "shell://localhost"},
            {"SHELL://LocalHost/", "shell://localhost"},
            {"shell://local%68ost/", "shell://localhost"},
            {"shell://localhost:80/", "shell://localhost:80"},
            {"shell://x@localhost/", "shell://localhost"},
            {"shell://localhost\\@evil.test/", "shell://evil.test"},  // "\" ends no authority here
            {"shell:localhost", std::nullopt},
            {"shell:/localhost", std::nullopt},
            {"shell:\\\\localhost", std::nullopt},
            {"shell:///index.html", std::nullopt},
            {"shell://localhost:99999/", std::nullopt},
            {"shellx://localhost/", std::nullopt},
            {"http://shell.localhost/", "http://shell.localhost"},
        },
        local_origin_of);
}

TEST(Origin, RelativeToABase) {
    EXPECT_EQ(origin_of("/calendar", "https://a.test/x")->serialize(), "https://a.test");
    EXPECT_EQ(origin_of("//b.test/", "https://a.test/x")->serialize(), "https://b.test");
    EXPECT_EQ(origin_of("https:b.test", "https://a.test/x")->serialize(), "https://a.test");
    EXPECT_EQ(origin_of("http:b.test", "https://a.test/x")->serialize(), "http://b.test");
    EXPECT_FALSE(origin_of("x", "about:blank").has_value());
    EXPECT_FALSE(origin_of("x", "not a base").has_value());
}

}  // namespace
}  // namespace brivelta::context
