// The bridge's decisions for one message: which are dropped unheard, which are refused with
// which text, and where admitted calls go.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "context/admin_addresses.hpp"
#include "context/app_context.hpp"
#include "context/grant_table.hpp"
#include "context/origin.hpp"
#include "context/permission_catalogs.hpp"
#include "platform/bridge/bridge_script.hpp"
#include "platform/bridge/command_router.hpp"
#include "platform/bridge/reply_envelope.hpp"

namespace brivelta::platform::bridge {
namespace {

// The key that keyed messages must open with; its 64 characters match the length of a drawn key.
const std::string key(64, 'a');
const context::Origin local_origin = *context::local_origin_of("shell://localhost");

// Gives the router only a context whose grant table comes from the permission catalogs and both
// admin addresses; every other capability fails or returns nothing.
class ContextOnlyApp final : public AppHandle {
public:
    ContextOnlyApp() {
        auto table = context::build_grant_table(context::build_permission_catalogs(),
                                                {context::kAdminProductionAddress, context::kAdminDevelopmentAddress});
        // A failed build is recorded as a test failure instead of thrown, and context_ is then
        // left without that table.
        EXPECT_TRUE(table.has_value());
        if (table) context_.grant_table = std::move(*table);
    }
    const context::AppContext& context() const override { return context_; }
    std::shared_ptr<Webview> webview(std::string_view) override { return nullptr; }
    std::optional<Image> default_window_icon() const override { return std::nullopt; }
    Result<std::filesystem::path> app_data_dir() const override { return fail("none"); }
    Result<std::shared_ptr<MenuItem>> create_menu_item(std::string, std::string, bool) override { return fail("none"); }
    Result<std::shared_ptr<Menu>> create_menu() override { return fail("none"); }
    Status build_tray(TraySpec) override { return fail("none"); }
    Status request_exit(int) override { return {}; }
    void cleanup_and_exit(int) override {}

private:
    context::AppContext context_;
};

// Stands in for the "app" family. It records every call's command and calling document, and
// answers only "version", echoing the arguments under "got"; it returns false for anything else.
class EchoService final : public Service {
public:
    std::string_view name() const override { return "app"; }
    Status setup(AppHandle&) override { return {}; }
    bool handle(ServiceCall& call) override {
        calls.push_back(call.command);
        documents.push_back(call.document);
        if (call.command != "version") return false;
        call.responder.resolve(Json{{"got", call.arguments}});
        return true;
    }
    std::vector<std::string> calls;
    std::vector<std::string> documents;  // the callers' tokens, in call order
};

struct Answers {
    std::vector<std::pair<bool, Json>> list;
    // The sink captures this, so Answers must outlive every responder built from it; resolved
    // false marks a refusal.
    Responder::Sink sink() {
        return [this](bool resolved, Json value) { list.emplace_back(resolved, std::move(value)); };
    }
};

class RouterTest : public ::testing::Test {
protected:
    // Sends as the document committed at page, which has said hello and holds its token.
    RouteOutcome send(const std::string& message, std::string_view page = "shell://localhost/") {
        // Commit and hello happen only when the page changes, so sends from one page share one
        // token; a failed hello leaves the token empty.
        if (page != committed_page) {
            documents.committed(page);
            committed_page = std::string(page);
            token = documents.hello().value_or("");
        }
        std::string text = message;
        // The "@TOKEN@" placeholder is filled in just before sending.
        replace_all(text, "@TOKEN@", token);
        return send_raw(text);
    }
    RouteOutcome send_raw(const std::string& message) {
        // The lambda resolves only the family "app", to the echo service; any other family gives
        // null.
        RouteContext route{key,
                           &documents,
                           "main",
                           nullptr,
                           &app,
                           &handler,
                           [this](std::string_view family) -> Service* { return family == "app" ? &service : nullptr; },
                           &local_origin};
        return route_message(message, route, answers.sink());
    }
    static std::string keyed(const std::string& cmd, const std::string& rest = R"("args":{})") {
        // The key opens the message because the router checks it before parsing. keyed("x") gives
        // {"key":"aaa…","token":"@TOKEN@","cmd":"x","args":{}}.
        return R"({"key":")" + key + R"(","token":"@TOKEN@","cmd":")" + cmd + R"(",)" + rest + "}";
    }

    int drawn = 0;
    // Tokens are drawn as "token-1", "token-2" and so on; drawn counts them, so tests can check
    // that no token was drawn.
    DocumentTokens documents{[this]() -> Result<std::string> { return "token-" + std::to_string(++drawn); }};
    std::string committed_page;
    std::string token;

    ContextOnlyApp app;
    EchoService service;
    std::vector<std::string> handled;
    std::optional<std::variant<Json, std::vector<std::uint8_t>>> last_arguments;
    // Records each call. It answers load_snapshot with null, takes save_snapshot without
    // answering, and returns false for every other name.
    CommandHandler handler = [this](Invocation& call) {
        handled.push_back(call.name);
        last_arguments = call.arguments;
        if (call.name == "load_snapshot") {
            call.responder.resolve(nullptr);
            return true;
        }
        if (call.name == "save_snapshot") return true;  // keeps no responder: dropped unanswered
        return false;
    };
    Answers answers;
};

TEST_F(RouterTest, MessagesWithoutTheKeyAreDroppedUnanswered) {
    // None opens with the exact key: missing, wrong, one character short, a number, not JSON, or
    // an array.
    const std::vector<std::string> unkeyed{
        R"({"cmd":"load_snapshot","args":{}})",
        R"({"key":")" + std::string(64, 'b') + R"(","cmd":"load_snapshot"})",
        R"({"key":")" + key.substr(0, 63) + R"(","cmd":"load_snapshot"})",
        R"({"key":)" + std::to_string(7) + R"(,"cmd":"load_snapshot"})",
        "not json at all",
        R"(["an","array"])",
    };
    for (const auto& message : unkeyed) {
        EXPECT_EQ(send(message), RouteOutcome::dropped) << message;
    }
    // Dropped means that no answer was sent at all.
    EXPECT_TRUE(answers.list.empty());
    EXPECT_TRUE(handled.empty());
}

TEST_F(RouterTest, RefusalsCarryTheAdmissionTexts) {
    struct Case {
        std::string cmd;
        std::string page;
        std::string refusal;
    };
    // Refusals come from the page's address (other ports and hosts), from a plugin the grants do
    // not know, or from names that do not exist. Each case has its own text.
    const std::vector<Case> cases{
        {"save_snapshot", "http://127.0.0.1:5173/", "Command save_snapshot not allowed by ACL"},
        {"load_snapshot", "http://localhost:5173/", "Command load_snapshot not allowed by ACL"},
        {"plugin:global-shortcut|register", "shell://localhost/",
         "Command plugin:global-shortcut|register not allowed by ACL"},
        {"plugin:app|version", "http://127.0.0.1:5173/", "Command plugin:app|version not allowed by ACL"},
        {"plugin:app|version", "shell://localhost:8080/", "Command plugin:app|version not allowed by ACL"},
        {"no_such_command", "shell://localhost/", "Command no_such_command not found"},
        {"plugin:image|new", "shell://localhost/", "plugin image not found"},
        {"plugin:app|identifier", "shell://localhost/", "Command identifier not found"},
    };
    for (const auto& c : cases) {
        answers.list.clear();
        // A refusal is still reported as routed because the page receives an answer.
        EXPECT_EQ(send(keyed(c.cmd), c.page), RouteOutcome::routed) << c.cmd;
        ASSERT_EQ(answers.list.size(), 1U) << c.cmd << " from " << c.page;
        EXPECT_FALSE(answers.list[0].first);
        EXPECT_EQ(answers.list[0].second, Json(c.refusal)) << c.cmd << " from " << c.page;
    }
    // Refused application commands never reach the handler.
    EXPECT_EQ(handled, std::vector<std::string>{"no_such_command"});
}

TEST_F(RouterTest, AdmittedCallsReachTheirHandlerWithTheirArguments) {
    // A development address with a path and query is admitted to plugin:app|version, and the
    // arguments arrive as sent.
    send(keyed("plugin:app|version", R"("args":{"n":1})"), "http://localhost:5173/clients?x=1");
    ASSERT_EQ(answers.list.size(), 1U);
    EXPECT_TRUE(answers.list[0].first);
    EXPECT_EQ(answers.list[0].second, (Json{{"got", {{"n", 1}}}}));
    // The service learns which document called: what it registers belongs to that one.
    EXPECT_EQ(service.documents, std::vector<std::string>{token});
    EXPECT_FALSE(token.empty());

    // A "bytes" field reaches the handler as the byte alternative of the arguments, not as Json.
    send(keyed("load_snapshot", R"("bytes":[0,255,7])"));
    ASSERT_EQ(answers.list.size(), 2U);
    EXPECT_EQ(answers.list[1], (std::pair<bool, Json>{true, nullptr}));
    ASSERT_TRUE(last_arguments.has_value());
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(*last_arguments), (std::vector<std::uint8_t>{0, 255, 7}));
}

TEST_F(RouterTest, EveryKeyedCallIsAnsweredExactlyOnce) {
    // The handler takes the call and lets its responder go: the page still gets an error.
    send(keyed("save_snapshot"));
    ASSERT_EQ(answers.list.size(), 1U);
    EXPECT_FALSE(answers.list[0].first);
    EXPECT_EQ(answers.list[0].second, Json("Command save_snapshot was dropped without an answer"));

    // A keyed but malformed call is answered with an error rather than left hanging.
    for (const std::string& message :
         std::vector<std::string>{R"({"key":")" + key + R"(","token":"@TOKEN@"})",
                                  R"({"key":")" + key + R"(","token":"@TOKEN@","cmd":"x","bytes":[300]})"}) {
        answers.list.clear();
        EXPECT_EQ(send(message), RouteOutcome::routed);
        ASSERT_EQ(answers.list.size(), 1U) << message;
        EXPECT_FALSE(answers.list[0].first);
    }
}

TEST_F(RouterTest, DeeplyNestedMessagesAreAnsweredOrDroppedWithoutExhaustingTheStack) {
    // A page's JSON.stringify nests as deep as memory allows; copying such arguments would
    // recurse once per level.
    const std::size_t depth = 100000;
    // 100000 levels of brackets.
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(send(keyed("load_snapshot", R"("args":)" + nested)), RouteOutcome::routed);
    EXPECT_EQ(send(keyed("plugin:app|version", R"("args":{"a":)" + nested + "}")), RouteOutcome::routed);
    ASSERT_EQ(answers.list.size(), 2U);
    for (const auto& [resolved, value] : answers.list) {
        EXPECT_FALSE(resolved);
        EXPECT_EQ(value, Json("invalid command message: nested more than 512 levels deep"));
    }
    EXPECT_TRUE(handled.empty());
    // Neither the handler nor the service ever sees the too-deep calls.
    EXPECT_TRUE(service.calls.empty());

    answers.list.clear();
    // Without the key, the message is dropped before any parse, however deep it is.
    EXPECT_EQ(send(R"({"cmd":"load_snapshot","args":)" + nested + "}"), RouteOutcome::dropped);
    EXPECT_TRUE(answers.list.empty());

    // Nesting that pages use is carried as it is.
    const std::string shallow = std::string(500, '[') + std::string(500, ']');
    EXPECT_EQ(send(keyed("load_snapshot", R"("args":)" + shallow)), RouteOutcome::routed);
    ASSERT_EQ(handled, std::vector<std::string>{"load_snapshot"});
    EXPECT_TRUE(answers.list.at(0).first);
}

TEST_F(RouterTest, EachDocumentIsHeardByItsOwnCommittedAddressOnly) {
    // A refused page holds a token; then the start page commits.
    ASSERT_EQ(send(keyed("load_snapshot"), "http://127.0.0.1:5174/"), RouteOutcome::routed);
    const std::string refused_token = token;
    documents.committed("shell://localhost/");
    answers.list.clear();
    // The refused page's late call is still judged by its own address, never by the new one.
    std::string late = keyed("load_snapshot");
    replace_all(late, "@TOKEN@", refused_token);
    // Routed because the token is known, then refused by that document's own address.
    EXPECT_EQ(send_raw(late), RouteOutcome::routed);
    ASSERT_EQ(answers.list.size(), 1U);
    EXPECT_EQ(answers.list[0].second, Json("Command load_snapshot not allowed by ACL"));
    // No token, an unknown one, or an empty one: dropped.
    answers.list.clear();
    // A missing token, an unknown one and an empty one.
    EXPECT_EQ(send_raw(R"({"key":")" + key + R"(","cmd":"load_snapshot"})"), RouteOutcome::dropped);
    EXPECT_EQ(send_raw(R"({"key":")" + key + R"(","token":"token-99","cmd":"load_snapshot"})"), RouteOutcome::dropped);
    EXPECT_EQ(send_raw(R"({"key":")" + key + R"(","token":"","cmd":"load_snapshot"})"), RouteOutcome::dropped);
    EXPECT_TRUE(answers.list.empty());

    // One hello per commit: the second, whoever sends it, is dropped.
    const std::string hello = R"({"key":")" + key + R"(","hello":true})";
    // The first hello after the new commit is answered with a freshly drawn token.
    ASSERT_EQ(send_raw(hello), RouteOutcome::routed);
    ASSERT_EQ(answers.list.size(), 1U);
    EXPECT_TRUE(answers.list[0].first);
    const std::string start_token = answers.list[0].second.get<std::string>();
    EXPECT_NE(start_token, refused_token);
    // A second hello gets no answer.
    EXPECT_EQ(send_raw(hello), RouteOutcome::dropped);
    EXPECT_EQ(answers.list.size(), 1U);

    // The start page is judged by its own committed address.
    std::string call = keyed("load_snapshot");
    replace_all(call, "@TOKEN@", start_token);
    answers.list.clear();
    EXPECT_EQ(send_raw(call), RouteOutcome::routed);
    ASSERT_EQ(answers.list.size(), 1U);
    EXPECT_TRUE(answers.list[0].first);
    // Only this call reached the handler; every earlier one was refused or dropped.
    EXPECT_EQ(handled, std::vector<std::string>{"load_snapshot"});  // only the start page's call
}

TEST_F(RouterTest, ARestoredDocumentResumesItsTokenThroughItsHello) {
    ASSERT_EQ(send(keyed("load_snapshot")), RouteOutcome::routed);
    const std::string start_token = token;
    // Another page commits and says hello, drawing its own token.
    send(keyed("plugin:app|version"), "http://localhost:5173/");
    // The engine shows the start page again from its back/forward cache.
    documents.committed("shell://localhost/");
    answers.list.clear();
    // "resume" must be a string; a number, null or an array drops the hello.
    for (const std::string_view malformed : {R"(,"resume":7)", R"(,"resume":null)", R"(,"resume":["x"])"}) {
        EXPECT_EQ(send_raw(R"({"key":")" + key + R"(","hello":true)" + std::string(malformed) + "}"),
                  RouteOutcome::dropped)
            << malformed;
    }
    // Resuming with the old token is answered with that same token, which becomes the live one.
    EXPECT_EQ(send_raw(R"({"key":")" + key + R"(","hello":true,"resume":")" + start_token + R"("})"),
              RouteOutcome::routed);
    ASSERT_EQ(answers.list.size(), 1U);
    EXPECT_EQ(answers.list[0], (std::pair<bool, Json>{true, Json(start_token)}));
    EXPECT_EQ(documents.live(), start_token);
    const int drawn_before = drawn;
    // A plain hello after the resume is dropped and draws no token.
    EXPECT_EQ(send_raw(R"({"key":")" + key + R"(","hello":true})"), RouteOutcome::dropped);
    EXPECT_EQ(drawn, drawn_before);
}

TEST_F(RouterTest, HelloBeforeAnyCommitOrWithoutTheKeyIsDropped) {
    // Before any commit, a hello is dropped whether or not it carries the key.
    for (const std::string& message :
         {std::string(R"({"key":")") + key + R"(","hello":true})", std::string(R"({"hello":true})")}) {
        EXPECT_EQ(send_raw(message), RouteOutcome::dropped) << message;
    }
    documents.committed("shell://localhost/");
    // Dropped because the key is not first, and then because hello is not the boolean true.
    EXPECT_EQ(send_raw(R"({"hello":true,"key":")" + key + R"("})"), RouteOutcome::dropped);
    EXPECT_EQ(send_raw(R"({"key":")" + key + R"(","hello":1})"), RouteOutcome::dropped);
    EXPECT_TRUE(answers.list.empty());
    // No token was drawn by any of these.
    EXPECT_EQ(drawn, 0);
}

TEST_F(RouterTest, TheKeyIsCheckedBeforeAnyParseAndHugeMessagesAreDropped) {
    // The key must open the message; anything else is not parsed at all (a malformed rest
    // behind a wrong key is dropped, not answered).
    EXPECT_FALSE(starts_with_key(R"({"cmd":"x","key":")" + key + R"("})", key));
    EXPECT_FALSE(starts_with_key(R"({ "key":")" + key + R"("})", key));
    EXPECT_FALSE(starts_with_key(R"({"key":")" + key + "a\"}", key));
    EXPECT_FALSE(starts_with_key(R"({"key":")" + key, key));
    // Only an exact prefix passes: {"key":", the key, and then the closing quote and comma.
    EXPECT_TRUE(starts_with_key(R"({"key":")" + key + R"(",)", key));

    // Over the bound: the live document hears why, unparsed; a dead or absent token hears nothing.
    std::string huge = keyed("load_snapshot", R"("args":{"pad":")" + std::string(kMaxMessageBytes, 'x') + R"("})");
    EXPECT_EQ(send(huge), RouteOutcome::routed);
    ASSERT_EQ(answers.list.size(), 1U);
    EXPECT_FALSE(answers.list[0].first);
    std::string sent = huge;
    // The size is measured after replacing the token, since that is the text the router received.
    replace_all(sent, "@TOKEN@", token);
    EXPECT_EQ(answers.list[0].second, Json("the command message is " + std::to_string(sent.size()) +
                                           " bytes, more than the limit of 16777216 bytes"));
    EXPECT_TRUE(handled.empty());
    answers.list.clear();
    std::string dead = huge;
    replace_all(dead, "@TOKEN@", "token-of-a-gone-document");
    // An unknown token gets no answer, even with the size refusal.
    EXPECT_EQ(send_raw(dead), RouteOutcome::dropped);
    std::string tokenless = huge;
    replace_all(tokenless, R"(,"token":"@TOKEN@")", "");
    EXPECT_EQ(send_raw(tokenless), RouteOutcome::dropped);
    EXPECT_TRUE(answers.list.empty());
    // Just under the bound is heard.
    std::string large =
        keyed("load_snapshot", R"("args":{"pad":")" + std::string(kMaxMessageBytes - 200, 'x') + R"("})");
    EXPECT_EQ(send(large), RouteOutcome::routed);
    EXPECT_EQ(handled, std::vector<std::string>{"load_snapshot"});
}

TEST(ReplyEnvelope, CarriesTheOutcomeAndSurvivesInvalidUtf8) {
    // Success carries "value" and failure carries "error", each beside "ok".
    EXPECT_EQ(Json::parse(reply_envelope(true, "0.1.0")), (Json{{"ok", true}, {"value", "0.1.0"}}));
    EXPECT_EQ(Json::parse(reply_envelope(false, "no")), (Json{{"ok", false}, {"error", "no"}}));
    // Parsing without exceptions; is_discarded would mean the reply was not valid JSON.
    const Json odd = Json::parse(reply_envelope(true, std::string("\xff\xfe", 2)), nullptr, false);
    EXPECT_FALSE(odd.is_discarded());
    EXPECT_TRUE(odd["value"].is_string());
}

}  // namespace
}  // namespace brivelta::platform::bridge
