// The router's own readings of message text, held against the JSON library they replace: the
// nesting depth its parse callback would report, and the reply envelope it would write.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brivelta::platform::bridge
