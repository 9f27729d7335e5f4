// The one UTF-8 decoder behind the snapshot's check and the local origin's repair, and the
// percent-decoding of addresses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/percent_decoding.hpp"
#include "text/utf8.hpp"

namespace brivelta::text {
namespace {

TEST(Utf8, ChecksAndRepairsAlikeAtTheEdgesOfWellFormedUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        bool valid;
        std::string repaired;
    };
    const std::vector<Case> cases{
        {"", true, ""},
        {"ascii", true, "ascii"},
        {"\xD0\x91", true, "\xD0\x91"},                                    // Б, two bytes
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},                    // U+10FFFF, the last code point
        {"\xC0\xAF", false, replacement + replacement},                    // overlong "/"
        {"\xE0\x80\xAF", false, replacement + replacement + replacement},  // overlong, three bytes
        {"\xED\xA0\x80", false, replacement + replacement + replacement},  // a surrogate
        {"\xF4\x90\x80\x80", false, replacement + replacement + replacement + replacement},  // above U+10FFFF
        {"\xE2\x82", false, replacement},  // cut short: one replacement for the beginning
        {"a\xFF"
         "b",
         false, "a" + replacement + "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(utf8_with_replacements(c.bytes), c.repaired) << testing::PrintToString(c.bytes);
    }
}

TEST(PercentDecoding, DecodesOnlyAPercentWithTwoHexDigits) {
    EXPECT_EQ(percent_decode("%D0%91%2f%2F"), "\xD0\x91//");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%4"), "%4");
    EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
    EXPECT_EQ(percent_decode("%%41"), "%A");
}

}  // namespace
}  // namespace brivelta::text
