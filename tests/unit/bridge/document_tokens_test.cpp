// Which document a token names as the view moves from document to document and the engine
// shows kept ones again from its back/forward cache.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "context/origin.hpp"
#include "platform/bridge/document_tokens.hpp"

namespace brivelta::platform::bridge {
namespace {

class DocumentTokensTest : public ::testing::Test {
protected:
    // A document commits at address and says its first hello.
    std::string visit(std::string_view address) {
        documents.committed(address);
        return documents.hello().value_or("");
    }
    // The origin a call from token is judged by, as text ("none" when not heard).
    std::string judged_origin(std::string_view token) const {
        const context::PageAddress* page = documents.sender_page(token);
        return page && page->origin ? page->origin->serialize() : std::string("none");
    }

    int drawn = 0;
    DocumentTokens documents{[this]() -> Result<std::string> { return "token-" + std::to_string(++drawn); }};
};

TEST_F(DocumentTokensTest, AKeptDocumentIsJudgedByItsOwnAddressAndComesBackUnderItsToken) {
    const std::string start = visit("shell://localhost/");
    const std::string site = visit("http://localhost:5173/clients");
    // The start page is no longer live, but still judged as itself, never as the site.
    EXPECT_EQ(documents.live(), site);
    EXPECT_EQ(judged_origin(start), "shell://localhost");
    EXPECT_EQ(judged_origin(site), "http://localhost:5173");

    // The engine shows the start page again: it names its token and is live under it.
    documents.committed("shell://localhost/");
    EXPECT_EQ(documents.live(), "");
    EXPECT_EQ(documents.hello(start), start);
    EXPECT_EQ(documents.live(), start);
    EXPECT_EQ(judged_origin(start), "shell://localhost");
    // One hello per commit, resumed or not.
    EXPECT_EQ(documents.hello(), std::nullopt);
    EXPECT_EQ(documents.hello(site), std::nullopt);
    EXPECT_EQ(drawn, 2);
}

TEST_F(DocumentTokensTest, AResumeIsTakenOnlyForACommitOfTheKeptDocumentsOrigin) {
    const std::string foreign = visit("http://127.0.0.1:5174/");
    const std::string start = visit("shell://localhost/");
    // Another origin commits: a kept token offered now is not that commit's document, which
    // may still say its own hello.
    documents.committed("http://localhost:5173/");
    EXPECT_EQ(documents.hello(foreign), std::nullopt);
    EXPECT_EQ(documents.hello(start), std::nullopt);
    EXPECT_EQ(documents.live(), "");
    const auto site = documents.hello();
    ASSERT_TRUE(site.has_value());
    EXPECT_EQ(judged_origin(*site), "http://localhost:5173");
    // A refused page's kept token stays its own: never the start page's judgement.
    EXPECT_EQ(judged_origin(foreign), "http://127.0.0.1:5174");

    // A path changed within the document (history.pushState) restores under the same origin.
    documents.committed("http://127.0.0.1:5174/elsewhere?x=1");
    EXPECT_EQ(documents.hello(foreign), foreign);
}

TEST_F(DocumentTokensTest, OnlyTheLastFewDocumentsAreKept) {
    const std::string first = visit("http://localhost:5173/0");
    std::vector<std::string> later;
    for (std::size_t i = 1; i <= kKeptDocuments; ++i)
        later.push_back(visit("http://localhost:5173/" + std::to_string(i)));
    // The first is still kept: the live one and kKeptDocuments before it.
    ASSERT_NE(documents.sender_page(first), nullptr);
    // The next commit lets it go, and says so: its registrations go with it.
    EXPECT_EQ(documents.committed("http://localhost:5173/next"), first);
    EXPECT_EQ(documents.sender_page(first), nullptr);
    EXPECT_NE(documents.sender_page(later.front()), nullptr);
    // Shown again after all, it is a new document to the shell: a fresh token.
    const auto again = documents.hello(first);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, first);
    EXPECT_EQ(documents.live(), *again);
    // A commit whose document never said hello keeps nothing and lets nothing go.
    EXPECT_EQ(documents.committed("http://localhost:5173/quiet"), later.front());
    EXPECT_EQ(documents.committed("http://localhost:5173/after"), std::nullopt);
}

TEST_F(DocumentTokensTest, NothingIsHeardBeforeAHelloOrWithAnEmptyOrUnknownToken) {
    EXPECT_EQ(documents.hello(), std::nullopt);
    EXPECT_EQ(documents.sender_page(""), nullptr);
    documents.committed("shell://localhost/");
    EXPECT_EQ(documents.sender_page(""), nullptr);
    EXPECT_EQ(documents.sender_page("token-1"), nullptr);
    const std::string start = documents.hello().value_or("");
    EXPECT_EQ(documents.sender_page("token-2"), nullptr);
    EXPECT_EQ(documents.sender_page(start + "x"), nullptr);

    DocumentTokens failing([]() -> Result<std::string> { return fail("no random source"); });
    failing.committed("shell://localhost/");
    EXPECT_EQ(failing.hello(), std::nullopt);
    EXPECT_EQ(failing.live(), "");
}

}  // namespace
}  // namespace brivelta::platform::bridge
