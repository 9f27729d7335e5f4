/*
 * Checks that a suggested download name becomes one plain file name, and that a long name is cut
 * on a character boundary with its extension kept. It also checks that a copy number goes before
 * the extension, and that reserving a download creates an empty file under the first free name in
 * a folder. The reservation tests work in a fresh test folder. They check that existing files and
 * links there are left as they were, that a name cannot leave the folder, and that a missing
 * folder fails with the system's message.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/download_file.hpp"
#include "support/test_folder.hpp"

namespace brivelta::platform {
namespace {

namespace fs = std::filesystem;

// Folder parts, leading dots, control and reserved characters, and surrounding spaces and dots are
// dropped or turned into underscores; a name with nothing left becomes "download".
TEST(DownloadFile, SuggestedNamesBecomePlainFileNames) {
    struct Case {
        std::string suggested;
        std::string expected;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"Отчёт за май.xlsx", "Отчёт за май.xlsx"},
        {"../../.bashrc", "bashrc"},  // no folder part, no hidden name
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.ini", "win.ini"},
        {"a\nb\tc\x7f.txt", "a_b_c_.txt"},
        {"what?<x>:\"y\"|*.csv", "what__x___y___.csv"},
        {"  name.txt. ", "name.txt"},
        {"", "download"},
        {"..", "download"},
        {"dir/", "download"},
        {" . ", "download"},
    };
    for (const Case& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.expected) << c.suggested;
}

TEST(DownloadFile, LongNamesAreCutAtACharacterBoundaryKeepingTheExtension) {
    std::string long_stem;
    // Two hundred two-byte characters make 400 bytes before ".pdf", well over the 255-byte limit.
    for (int i = 0; i < 200; ++i) long_stem += "я";  // two bytes each
    const std::string name = safe_download_name(long_stem + ".pdf");
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with("я.pdf")) << name;
    // With 4 bytes kept for ".pdf", 251 bytes remain for the stem; an odd count would split a
    // character, so the stem keeps 125 characters (250 bytes), and 250 + 4 = 254.
    EXPECT_EQ(name.size(), 254u + 0u) << "a whole number of two-byte characters and \".pdf\"";

    // " (123)" adds 6 bytes, so the stem must shrink again, and the result must still end on a
    // whole character.
    const std::string numbered = numbered_file_name(name, 123);
    EXPECT_LE(numbered.size(), 255u);
    EXPECT_TRUE(numbered.ends_with("я (123).pdf")) << numbered;
}

// Number 0 leaves the name alone. Otherwise the number goes before the last extension, except in
// ".tar.gz", which stays whole; "archive.2024.zip" shows that only ".zip" counts there.
TEST(DownloadFile, NumbersGoBeforeTheExtension) {
    struct Case {
        std::string name;
        unsigned n;
        std::string expected;
    };
    const Case cases[] = {
        {"report.pdf", 0, "report.pdf"},
        {"report.pdf", 1, "report (1).pdf"},
        {"report.pdf", 12, "report (12).pdf"},
        {"backup.tar.gz", 1, "backup (1).tar.gz"},
        {"README", 2, "README (2)"},
        {"archive.2024.zip", 1, "archive.2024 (1).zip"},
        {"x.tar", 1, "x (1).tar"},
    };
    for (const Case& c : cases) EXPECT_EQ(numbered_file_name(c.name, c.n), c.expected) << c.name << " " << c.n;
}

// Names up to " (2)" are taken, the last by a dangling link, so the first free name is " (3)";
// reserving creates it empty, and the next call finds it taken and gets " (4)".
TEST(DownloadFile, ReservesTheFirstFreeNameAndTouchesNothingThatIsThere) {
    testing::TestFolder folder;
    const fs::path downloads = folder.path() / "Downloads";
    fs::create_directories(downloads);
    testing::write_bytes(downloads / "report.csv", "old");
    testing::write_bytes(downloads / "report (1).csv", "older");
    // A link under the next name counts as taken and is not followed, even when it dangles.
    fs::create_symlink(folder.path() / "nowhere", downloads / "report (2).csv");

    const auto reserved = reserve_download_file(downloads, "report.csv");
    ASSERT_TRUE(reserved) << reserved.error().text;
    EXPECT_EQ(*reserved, downloads / "report (3).csv");
    EXPECT_EQ(testing::read_bytes(*reserved), "");
    EXPECT_EQ(testing::read_bytes(downloads / "report.csv"), "old");
    EXPECT_EQ(testing::read_bytes(downloads / "report (1).csv"), "older");
    // The link's target still does not exist, so reserving neither followed the link nor wrote
    // through it.
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));

    const auto next = reserve_download_file(downloads, "report.csv");
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, downloads / "report (4).csv");

    // The name is reduced to "escape.txt" inside the downloads folder, and nothing is created
    // above it.
    const auto escaped = reserve_download_file(downloads, "../escape.txt");
    ASSERT_TRUE(escaped);
    EXPECT_EQ(*escaped, downloads / "escape.txt");
    EXPECT_FALSE(fs::exists(folder.path() / "escape.txt"));
}

// The error text carries the system's own message and its error number.
TEST(DownloadFile, AFolderThatIsMissingFailsWithTheSystemsReason) {
    testing::TestFolder folder;
    const auto reserved = reserve_download_file(folder.path() / "missing", "a.txt");
    ASSERT_FALSE(reserved);
    EXPECT_EQ(reserved.error().text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace brivelta::platform
