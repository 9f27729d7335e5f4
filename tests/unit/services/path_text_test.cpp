/*
 * Checks the textual path helpers on table cases. normalize collapses repeated slashes, resolves .
 * and .., keeps a trailing slash and leading .. on relative paths, and drops .. at the root. join
 * and resolve build on it, with resolve restarting at the last absolute part. basename, dirname
 * and extname split a path as the cases show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/services/path_text.hpp"

namespace brivelta::platform::services::path_text {
namespace {

TEST(PathText, Normalize) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "."},
        {".", "."},
        {"/", "/"},
        {"//a//b/", "/a/b/"},
        {"a/./b/../c", "a/c"},
        {"../../a", "../../a"},
        {"/../a", "/a"},
        {"a/..", "."},
        {"a/../..", ".."},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(normalize(in), out) << in;
}

TEST(PathText, JoinAndResolve) {
    const std::vector<std::string> parts{"a", "", "b/../c", "d/"};
    EXPECT_EQ(join(parts), "a/c/d/");
    EXPECT_EQ(join({}), ".");
    const std::vector<std::string> relative{"x", "y/.."};
    EXPECT_EQ(resolve(relative, "/work"), "/work/x");
    const std::vector<std::string> absolute{"x", "/etc", "a/"};
    // The absolute "/etc" discards "/work" and "x". The trailing slash of "a/" is dropped here,
    // unlike in join.
    EXPECT_EQ(resolve(absolute, "/work"), "/etc/a");
    EXPECT_EQ(resolve({}, "/work"), "/work");
}

TEST(PathText, Components) {
    struct Case {
        std::string path, base, dir, ext;
    };
    const std::vector<Case> cases{
        {"/a/b.txt", "b.txt", "/a", ".txt"},
        {"/a/b/", "b", "/a", ""},
        {"a", "a", ".", ""},
        {"/", "", "/", ""},
        {".bashrc", ".bashrc", ".", ""},
        {"a/b.", "b.", "a", "."},
        {"a/b.tar.gz", "b.tar.gz", "a", ".gz"},
        {"/x", "x", "/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(basename(c.path), c.base) << c.path;
        EXPECT_EQ(dirname(c.path), c.dir) << c.path;
        EXPECT_EQ(extname(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(basename("/a/b.txt", ".txt"), "b");
    // A suffix equal to the whole basename is kept rather than stripped to an empty name.
    EXPECT_EQ(basename("/a/.txt", ".txt"), ".txt");
    EXPECT_TRUE(is_absolute("/a"));
    EXPECT_FALSE(is_absolute("a/b"));
}

}  // namespace
}  // namespace brivelta::platform::services::path_text
