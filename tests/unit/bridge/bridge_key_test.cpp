/*
 * Tests the bridge key and the bridge script. Each draw gives 64 lowercase hex characters, and two
 * draws differ. keys_equal holds only when length and every byte match. bridge_script embeds the
 * key exactly once, beside the engine's post call, with no '@' placeholder left.
 */
#include <gtest/gtest.h>

#include "platform/bridge/bridge_key.hpp"
#include "platform/bridge/bridge_script.hpp"

namespace brivelta::platform::bridge {
namespace {

TEST(BridgeKey, IsFreshHexEveryDraw) {
    const auto first = draw_bridge_key();
    const auto second = draw_bridge_key();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 64U);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*first, *second);
}

TEST(BridgeKey, EqualOnlyWhenEveryByteAndTheLengthMatch) {
    const std::string key = "0123456789abcdef";
    struct Case {
        std::string given;
        bool equal;
    };
    for (const auto& [given, equal] : std::vector<Case>{{key, true},
                                                        {"0123456789abcdee", false},
                                                        {"1123456789abcdef", false},
                                                        {key.substr(0, 15), false},
                                                        {key + "0", false},
                                                        {"", false}}) {
        // The cases cover one changed byte at either end, one byte short, one byte long, and an
        // empty string.
        EXPECT_EQ(keys_equal(key, given), equal) << given;
    }
}

TEST(BridgeScript, EmbedsTheKeyOnceAndTheEnginePostCall) {
    const std::string key(64, 'c');
    const std::string post = "(function () { return null; })()";
    const std::string script = bridge_script(key, post);
    const auto at = script.find(key);
    ASSERT_NE(at, std::string::npos);
    // Searching again from just past the first copy must find no second one.
    EXPECT_EQ(script.find(key, at + 1), std::string::npos);
    EXPECT_NE(script.find("const post = " + post), std::string::npos);
    EXPECT_EQ(script.find('@'), std::string::npos);  // no placeholder left
}

}  // namespace
}  // namespace brivelta::platform::bridge
