// Page listeners belong to the document that registered them: they go with it, a delivery
// reaches only it while the web view shows it, and each document holds a bounded number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app_context.hpp"
#include "platform/bridge/page_events.hpp"
#include "support/recording_platform.hpp"

namespace brivelta::platform::bridge {
namespace {

// Each test gets a fresh book for the "notification" family. It runs over a recording platform
// whose web views stand in for windows, so deliveries show up as logged eval calls rather than
// running scripts.
class ListenerBookTest : public ::testing::Test {
protected:
    // Gives the recording platform an application context and two windows, "main" and "second", so
    // every test can register from one web view and watch deliveries reach the other.
    void SetUp() override {
        platform_.state.context = std::make_unique<context::AppContext>();
        platform_.state.handle.add_window("main");
        platform_.state.handle.add_window("second");
    }
    // Builds a "listen" call with empty arguments and a default responder, as made from the named
    // web view on the shared handle. The document token is the last field; an empty token stands
    // for a caller without one.
    ServiceCall from(const std::string& webview, const std::string& document) {
        return ServiceCall{
            "listen",    Json::object(), platform_.state.handle.webview(webview), &platform_.state.handle,
            Responder(), document};
    }
    // Sets the document the web view shows right now, as opposed to the one recorded on a
    // listener. `at` throws for a label that SetUp did not add.
    void shows(const std::string& webview, const std::string& document) {
        platform_.state.webviews.at(webview)->live_document = document;
    }
    // The dispatch scripts evaluated in the web view by the last delivery.
    std::vector<std::string> evaluated(const std::string& webview) {
        // Only log lines of the form "webview <label>: eval…" count, so other logged calls do not
        // inflate the count.
        return platform_.state.log.starting_with("webview " + webview + ": eval");
    }
    void deliver(std::string_view event, const std::string* target = nullptr) {
        // Clearing first makes `evaluated` and `log.calls()` describe this delivery alone, not
        // earlier ones in the same test.
        platform_.state.log.clear();
        // The payload is the same on every delivery; only the event name and the optional target
        // vary between tests.
        book.deliver(platform_.state.handle, event, Json{{"client", "Анна, +7 900 000-00-00"}}, target);
    }

    testing::RecordingPlatform platform_;
    // The family name passed here reappears in the dispatch script ("family":"notification") and
    // in the refusal texts below.
    ListenerBook book{"notification"};
};

// Two listeners from the same document on different events: a delivery of one event must evaluate
// exactly one script.
TEST_F(ListenerBookTest, ADeliveryReachesOnlyTheRegisteringDocumentWhileItIsShown) {
    shows("main", "doc-a");
    const auto id = book.add(from("main", "doc-a"), "actionPerformed");
    ASSERT_TRUE(id);
    ASSERT_TRUE(book.add(from("main", "doc-a"), "other"));

    deliver("actionPerformed");
    const auto scripts = evaluated("main");
    ASSERT_EQ(scripts.size(), 1U);
    EXPECT_NE(scripts[0].find("\"family\":\"notification\""), std::string::npos) << scripts[0];
    // The dispatch script carries the id that `add` returned, which is how the page tells its
    // handlers apart.
    EXPECT_NE(scripts[0].find("\"id\":" + std::to_string(*id)), std::string::npos) << scripts[0];

    // The window moved on: neither a new document nor one without a token hears it, even
    // before the commit reached the services.
    for (const std::string& now : {std::string("doc-b"), std::string()}) {
        shows("main", now);
        deliver("actionPerformed");
        // The listener record still names doc-a, so a silent log proves that delivery also
        // compares it with the document the web view shows.
        EXPECT_TRUE(platform_.state.log.calls().empty()) << "shown: " << now;
    }
}

TEST_F(ListenerBookTest, ADocumentsListenersGoWithItAndNoOtherDocumentsDo) {
    shows("main", "doc-a");
    shows("second", "doc-x");
    ASSERT_TRUE(book.add(from("main", "doc-a"), "actionPerformed"));
    ASSERT_TRUE(book.add(from("main", "doc-a"), "actionPerformed"));
    ASSERT_TRUE(book.add(from("second", "doc-x"), "actionPerformed"));
    // The same token in another web view is another document.
    book.document_ended("second", "doc-a");
    // Nothing goes, because a document is the pair of web view and token: "second" never
    // registered under doc-a.
    EXPECT_EQ(book.size(), 3U);

    book.document_ended("main", "doc-a");
    // Both doc-a listeners in "main" go together; the single survivor is the one from "second".
    EXPECT_EQ(book.size(), 1U);
    deliver("actionPerformed");  // main still shows doc-a here: only the record decides
    EXPECT_TRUE(evaluated("main").empty());
    EXPECT_EQ(evaluated("second").size(), 1U);
}

TEST_F(ListenerBookTest, EachDocumentHoldsABoundedNumberAndTheRestIsRefused) {
    // Filling exactly kMaxListenersPerDocument is allowed; the refusal text below gives that bound
    // as 1024.
    for (std::size_t i = 0; i < kMaxListenersPerDocument; ++i) {
        ASSERT_TRUE(book.add(from("main", "doc-a"), "actionPerformed")) << i;
    }
    const auto beyond = book.add(from("main", "doc-a"), "actionPerformed");
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().text, "too many notification listeners in this page: the limit is 1024");
    EXPECT_TRUE(book.add(from("second", "doc-x"), "actionPerformed"));  // another document's own bound

    book.document_ended("main", "doc-a");
    EXPECT_EQ(book.size(), 1U);
    // Ending doc-a freed its listeners, leaving only the one from "second", and a new token in
    // "main" starts its own count.
    EXPECT_TRUE(book.add(from("main", "doc-b"), "actionPerformed"));

    struct Case {
        ServiceCall call;
        std::string event;
        std::string refusal;
    };
    // A missing token and a call with no web view or handle get the same refusal. An event name
    // one byte over kMaxListenerEventBytes (256) is refused with its length.
    const std::vector<Case> refused{
        {from("main", ""), "actionPerformed", "listen needs a calling document"},
        {ServiceCall{"listen", Json::object(), nullptr, nullptr, Responder(), "doc-a"}, "actionPerformed",
         "listen needs a calling document"},
        {from("main", "doc-b"), std::string(kMaxListenerEventBytes + 1, 'e'),
         "the event name is 257 bytes, more than the limit of 256"},
    };
    for (const Case& c : refused) {
        const auto outcome = book.add(c.call, c.event);
        ASSERT_FALSE(outcome) << c.refusal;
        EXPECT_EQ(outcome.error().text, c.refusal);
    }
    // An event name of exactly kMaxListenerEventBytes is still accepted, so the bound is
    // inclusive.
    EXPECT_TRUE(book.add(from("main", "doc-b"), std::string(kMaxListenerEventBytes, 'e')));
}

TEST_F(ListenerBookTest, AListenerForAnotherTargetIsStillDeliveredToItsOwnDocument) {
    shows("main", "doc-a");
    shows("second", "doc-x");
    // Registered from "main" but for target "second": the target picks which deliveries match, not
    // where the script runs.
    ASSERT_TRUE(book.add(from("main", "doc-a"), "ping", "second"));
    const std::string second = "second";
    const std::string main = "main";
    deliver("ping", &main);
    // A delivery aimed at "main" does not match a listener registered for "second", even though
    // that listener's document lives in "main".
    EXPECT_TRUE(platform_.state.log.calls().empty());
    deliver("ping", &second);
    EXPECT_EQ(evaluated("main").size(), 1U);  // where its handler lives
    EXPECT_TRUE(evaluated("second").empty());
}

TEST_F(ListenerBookTest, OnlyTheRegisteringDocumentRemovesItsListeners) {
    shows("main", "doc-a");
    const auto id = book.add(from("main", "doc-a"), "ping");
    ASSERT_TRUE(id);
    // Neither another web view holding the right id nor another document of the same web view
    // without an id removes the listener.
    book.remove(from("second", "doc-x"), "ping", &*id);
    book.remove(from("main", "doc-b"), "ping");
    EXPECT_EQ(book.size(), 1U);
    book.remove(from("main", "doc-a"), "ping", &*id);
    EXPECT_EQ(book.size(), 0U);
}

}  // namespace
}  // namespace brivelta::platform::bridge
