// The router's own readings of message text, held against the JSON library they replace: the
// nesting depth its parse callback would report, the reply envelope it would write, and the
// parts of a call in the bridge script's own shape.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bridge/call_message.hpp"
#include "platform/bridge/json_nesting.hpp"
#include "platform/bridge/reply_envelope.hpp"
#include "platform/desktop.hpp"

namespace brivelta::platform::bridge {
namespace {

int library_depth(const std::string& text) {
    int deepest = 0;
    const Json parsed = Json::parse(
        text,
        [&deepest](int depth, Json::parse_event_t, Json&) {
            deepest = std::max(deepest, depth);
            return true;
        },
        false);
    EXPECT_FALSE(parsed.is_discarded()) << text;
    return deepest;
}

std::string nested(int levels, const std::string& inside) {
    return std::string(static_cast<std::size_t>(levels), '[') + inside +
           std::string(static_cast<std::size_t>(levels), ']');
}

TEST(JsonNestingDepth, CountsAsTheLibrarysParseCallbackDoes) {
    const std::vector<std::string> texts{
        "1",
        R"("[[[")",
        "[]",
        "[1]",
        "{}",
        R"({"a":{}})",
        R"({"a":{"b":1}})",
        R"({"key":"k","args":[[],[[]],{"x":[1,{"y":null}]}],"options":null})",
        R"({"s":"brackets [[{{ and \"quotes\" and \\","t":["\\\"]"]})",
        " \t\n[ [ 1 , [ ] ] ]\r\n",
        nested(512, ""),
        nested(513, ""),
        nested(511, "0"),
        nested(512, "0"),
        R"({"args":)" + nested(600, R"("]]]]")") + "}",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(json_nesting_depth(text), library_depth(text)) << text.substr(0, 80);
    }
}

TEST(ReplyEnvelope, IsTheBytesTheLibraryWritesForTheSameObject) {
    const std::vector<Json> values{
        "0.1.0",
        nullptr,
        7,
        1.5,
        true,
        Json::array({1, "a", nullptr}),
        Json{{"b", 1}, {"a", Json::object()}},
        std::string("caf\xc3\xa9 \"q\" \\ \n", 12),
        std::string("\xff\xfe ok", 5),
    };
    for (const bool resolved : {true, false}) {
        for (const Json& value : values) {
            Json object = Json::object();
            object["ok"] = resolved;
            object[resolved ? "value" : "error"] = value;
            EXPECT_EQ(reply_envelope(resolved, value), object.dump(-1, ' ', false, Json::error_handler_t::replace))
                << value.dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }
}

constexpr std::string_view kKey = "k3y";

std::string call_text(const std::string& token, const std::string& command, const std::string& args) {
    return R"({"key":"k3y","token":")" + token + R"(","cmd":")" + command + R"(","args":)" + args +
           R"(,"options":null})";
}

TEST(CallMessage, TakesThePartsOnlyWhereTheLibraryReadsTheSameObject) {
    // Read quickly: the library finds exactly these five members with these values.
    const std::vector<std::string> quick{
        call_text("t0k", "plugin:app|version", "{}"),
        call_text("t0k", "save_snapshot", R"({"day":"2026-12-16","rows":[1,{"a":null}]})"),
        call_text("t0k", "plugin:notification|notify", R"({"title":"\"quoted\" \u00e9","body":"caf\u00e9"})"),
        call_text("t0k", "plugin:app|version", "null"),
        call_text("t0k", "plugin:app|version", R"( {"a":",\"options\":null}"} )"),
        call_text("", "", "[]"),
    };
    for (const std::string& text : quick) {
        const auto parts = read_call_message(text, kKey);
        ASSERT_TRUE(parts) << text;
        const Json whole = Json::parse(text);
        const Json expected{{"key", std::string(kKey)},
                            {"token", std::string(parts->token)},
                            {"cmd", std::string(parts->command)},
                            {"args", Json::parse(parts->arguments)},
                            {"options", nullptr}};
        EXPECT_EQ(whole, expected) << text;
    }
    // Left to the full parse: any other shape, or a name whose text is not its value.
    const std::vector<std::string> other{
        R"({"key":"k3y","hello":true})",
        R"({"key":"k3x","token":"t0k","cmd":"c","args":{},"options":null})",
        R"({"key":"k3y", "token":"t0k","cmd":"c","args":{},"options":null})",
        call_text("t0k", R"(plugin:app|versio\u006e)", "{}"),
        call_text("t0k", "caf\xc3\xa9", "{}"),
        call_text("t0k", "c\x01", "{}"),
        R"({"key":"k3y","token":"t0k","cmd":"c","args":{},"options":{"x":1}})",
        R"({"key":"k3y","token":"t0k","cmd":"c","bytes":[1,2],"options":null})",
        R"({"key":"k3y","token":"t0k","cmd":"c","options":null})",
        R"({"key":"k3y","token":"t0k","cmd":"c","args":{},"options":null} )",
        R"({"key":"k3y","token":"t\u0030k","cmd":"c","args":{},"options":null})",
        R"({"key":"k3y","token":"t0k)",
        call_text("t0k", "c", std::string("{}\0 ", 4)),
    };
    for (const std::string& text : other) EXPECT_FALSE(read_call_message(text, kKey)) << text;
    // Arguments that are not one value come back as they are: the router then asks the full
    // parse, which may read the whole differently (here a second "token").
    const std::string two_tokens = call_text("t0k", "c", R"({},"token":"t1k")");
    const auto split = read_call_message(two_tokens, kKey);
    ASSERT_TRUE(split);
    EXPECT_TRUE(Json::parse(split->arguments, nullptr, false).is_discarded());
}

}  // namespace
}  // namespace brivelta::platform::bridge
