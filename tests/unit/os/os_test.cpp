/*
 * Checks the POSIX os layer against the live environment and clock: where the temp, data and cache
 * folders come from, how clock readings become whole Unix seconds, the mode and contents of an
 * appended shared file, and the random source and executable path. The folder cases change TMPDIR,
 * HOME and the XDG variables through an Environment object. Its destructor restores what the
 * process had, so each such test creates one before its first set call. The cases then run in
 * order against the one process-wide environment.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/os/clock_posix.hpp"
#include "platform/os/os.hpp"
#include "support/test_folder.hpp"

namespace brivelta::platform::os {
namespace {

// Sets the variables a case names (nullptr unsets) and puts the old values back afterwards.
class Environment {
public:
    // Records each of the four variables before any case touches them. An unset one is kept as
    // nullopt, so the destructor unsets it rather than setting it to an empty string.
    Environment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Puts every saved variable back through set, so a variable that was unset at construction is
    // unset again.
    ~Environment() {
        for (const auto& [name, value] : saved_) set(name, value ? value->c_str() : nullptr);
    }
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    // Only these variables are saved and restored; a case that sets any other one leaks into later
    // tests.
    static constexpr const char* kNames[] = {"TMPDIR", "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(OsFolders, TempDirIsTmpdirElseTmp) {
    Environment environment;
    struct Case {
        const char* tmpdir;
        const char* expected;
    };
    // An empty TMPDIR counts as unset. Trailing slashes are dropped except when the path is the
    // root itself: "/var/tmp//" becomes "/var/tmp" while "/" stays "/".
    const Case cases[] = {
        {nullptr, "/tmp"},          {"", "/tmp"}, {"/run/user/1000/t", "/run/user/1000/t"},
        {"/var/tmp//", "/var/tmp"}, {"/", "/"},
    };
    for (const Case& c : cases) {
        Environment::set("TMPDIR", c.tmpdir);
        EXPECT_EQ(temp_dir(), std::filesystem::path(c.expected)) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

TEST(OsFolders, DataAndCacheFollowXdgElseHome) {
    Environment environment;
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> data;  // nothing: the lookup fails
    };
    // Both XDG variables take the same value in each case. A relative or empty XDG value falls
    // back to HOME, and the lookup fails only when HOME is also unset, empty or relative. Trailing
    // slashes are trimmed from either source.
    const Case cases[] = {
        {"/srv/data", "/home/anna", "/srv/data"},
        {"/srv/data/", nullptr, "/srv/data"},
        {nullptr, "/home/anna", "/home/anna/.local/share"},
        {"", "/home/anna/", "/home/anna/.local/share"},
        {"relative/data", "/home/anna", "/home/anna/.local/share"},  // a relative value is ignored
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
        {"relative/data", "home/anna", std::nullopt},
    };
    for (const Case& c : cases) {
        Environment::set("XDG_DATA_HOME", c.xdg);
        Environment::set("XDG_CACHE_HOME", c.xdg);
        Environment::set("HOME", c.home);
        const std::string label = std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)");
        // roaming_data_dir and local_data_dir both follow XDG_DATA_HOME here, so each is held to
        // the same expected folder.
        for (const auto& folder : {roaming_data_dir(), local_data_dir()}) {
            ASSERT_EQ(folder.has_value(), c.data.has_value()) << label;
            if (folder) {
                EXPECT_EQ(*folder, std::filesystem::path(*c.data)) << label;
            }
        }
        const auto cache = cache_dir();
        ASSERT_EQ(cache.has_value(), c.data.has_value()) << label;
        if (!cache) {
            EXPECT_EQ(cache.error().text, "neither $XDG_CACHE_HOME nor $HOME names an absolute folder");
        } else if (c.xdg && c.xdg[0] == '/') {
            EXPECT_EQ(*cache, *c.data) << label;
        } else {
            // Reached only with an absolute HOME. For example, "/home/anna/" joined with ".cache"
            // by the path / operator gives "/home/anna/.cache".
            EXPECT_EQ(*cache, std::filesystem::path(c.home) / ".cache") << label;
        }
    }
}

TEST(OsClock, WholeSecondsSince1970AndZeroBefore) {
    struct Case {
        timespec reading;
        std::uint64_t seconds;
    };
    // A reading before the epoch clamps to 0, even {-1, 999999999}. Otherwise only tv_sec counts
    // and the nanoseconds are dropped.
    const Case cases[] = {
        {{-1, 999'999'999}, 0},  // a nanosecond before 1970
        {{-86'400 * 365, 0}, 0},
        {{0, 0}, 0},
        {{0, 999'999'999}, 0},
        {{1, 0}, 1},
        {{1'767'225'600, 999'999'999}, 1'767'225'600},  // the remainder is dropped
    };
    for (const Case& c : cases) EXPECT_EQ(posix::unix_seconds_from(c.reading), c.seconds) << c.reading.tv_sec;

    // The live clock is bracketed between two std::time reads, so the check holds as long as both
    // clocks agree to the second.
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const auto now = unix_seconds_now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<std::uint64_t>(std::time(nullptr)));
}

TEST(OsSharedFile, CreatesAPrivateFileAndAppendsToIt) {
    testing::TestFolder folder;
    const auto file = folder.path() / "shared.log";
    // The mask is cleared so the 0600 checked below comes from the mode append_to_shared_file
    // creates the file with, not from the mask stripping bits. It is put back right after the
    // first call.
    const mode_t previous_mask = ::umask(0);  // the file must be private whatever the mask
    append_to_shared_file(file, "one\n");
    ::umask(previous_mask);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // Later appends go to the end of the existing file, and an empty text adds nothing.
    append_to_shared_file(file, "two\n");
    append_to_shared_file(file, "");
    EXPECT_EQ(testing::read_bytes(file), "one\ntwo\n");
}

TEST(OsProcess, RandomBytesDifferAndTheExecutableIsThisTest) {
    std::array<std::uint8_t, 64> first{};
    std::array<std::uint8_t, 64> second{};
    ASSERT_TRUE(fill_random(first));
    ASSERT_TRUE(fill_random(second));
    EXPECT_NE(first, second);  // equal only with probability 2^-512
    const auto self = executable_path();
    ASSERT_TRUE(self) << self.error().text;
    EXPECT_TRUE(self->is_absolute());
    // The unit test binary must be named unit_os, so renaming the build target breaks this check.
    EXPECT_EQ(self->filename(), "unit_os");
}

}  // namespace
}  // namespace brivelta::platform::os
