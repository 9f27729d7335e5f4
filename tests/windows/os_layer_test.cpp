// The Win32 operating-system layer: folders, clock, error texts, threads, random bytes and the
// program's own file.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <ctime>
#include <regex>

#include "platform/os/clock_win32.hpp"
#include "platform/os/error_text_win32.hpp"
#include "platform/os/os.hpp"
#include "platform/os/utf16_win32.hpp"
#include "windows_support.hpp"

namespace os = brivelta::platform::os;
namespace win32 = brivelta::platform::win32;
using namespace brivelta::windows_test;

namespace {

// Reports a folder only when the attributes can be read and carry the directory flag, so a missing
// path gives INVALID_FILE_ATTRIBUTES and thus false.
bool is_folder(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(Folders, TemporaryFolderIsTheSystemsAndFollowsItsSetting) {
    const auto folder = os::temp_dir();
    EXPECT_EQ(folder, system_temp_folder());
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(is_folder(folder));
    // GetTempPathW ends its answer with a backslash, so the layer must drop it for the path to
    // equal system_temp_folder(), which trims it too.
    EXPECT_FALSE(folder.wstring().ends_with(L"\\"));

    // Asked anew on every call: a changed TMP takes effect at once.
    const auto saved = environment_folder(L"TMP");
    ScratchFolder other;
    // The new value is given a trailing backslash so that the layer's own trimming is exercised;
    // the answer must still equal the scratch path without it.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", (other.path().wstring() + L"\\").c_str()));
    EXPECT_EQ(os::temp_dir(), other.path());
    ::SetEnvironmentVariableW(L"TMP", saved.empty() ? nullptr : saved.c_str());
    EXPECT_EQ(os::temp_dir(), folder);
}

TEST(Folders, RoamingAndLocalDataAreTheUsersKnownFolders) {
    const auto roaming = os::roaming_data_dir();
    ASSERT_TRUE(roaming) << roaming.error().text;
    EXPECT_EQ(*roaming, environment_folder(L"APPDATA"));
    EXPECT_TRUE(is_folder(*roaming));

    const auto local = os::local_data_dir();
    ASSERT_TRUE(local) << local.error().text;
    EXPECT_EQ(*local, environment_folder(L"LOCALAPPDATA"));
    // The roaming and local folders must be told apart, while the cache is expected to be the
    // local folder itself, not a folder inside it.
    EXPECT_NE(*local, *roaming);
    const auto cache = os::cache_dir();
    ASSERT_TRUE(cache);
    EXPECT_EQ(*cache, *local);
}

// File times count ticks of 100 ns, ten million to the second, so 9999999 ticks past the epoch
// still give 0 and 10000000 give 1. Anything before the epoch, including a negative value read as
// signed, gives 0 rather than wrapping to a huge count.
TEST(Clock, FileTimeBecomesWholeUnixSeconds) {
    struct Case {
        std::int64_t file_time;
        std::uint64_t seconds;
    };
    const Case cases[] = {
        {0, 0},                                // 1601
        {win32::kFileTimeAtUnixEpoch - 1, 0},  // just before 1970
        {-1, 0},                               // read as signed: before 1601
        {win32::kFileTimeAtUnixEpoch, 0},
        {win32::kFileTimeAtUnixEpoch + 9999999, 0},  // the remainder is dropped
        {win32::kFileTimeAtUnixEpoch + 10000000, 1},
        {133000000000000000, 1655526400},  // 2022-06-18 04:26:40 UTC
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win32::unix_seconds_from_file_time(c.file_time), c.seconds) << c.file_time;
    }
}

// std::time is read on both sides, so the layer's whole-second clock must fall inside that window;
// equality at either edge is allowed.
TEST(Clock, NowAgreesWithTheRunTimesClock) {
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const auto now = os::unix_seconds_now();
    const auto after = static_cast<std::uint64_t>(std::time(nullptr));
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

// Windows and Wine word the system message differently, so the exact text is chosen per host,
// while the regex checks only the shape both share.
TEST(ErrorText, SystemMessageWithCode) {
    const auto text = os::error_text(ERROR_ACCESS_DENIED);
    // The message itself, no trailing blank or line end, then the code.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\S.*\S \(os error 5\))"))) << text;
    EXPECT_EQ(text, running_under_wine() ? "Access denied. (os error 5)" : "Access is denied. (os error 5)");
    EXPECT_EQ(os::error_text(ERROR_FILE_NOT_FOUND), running_under_wine()
                                                        ? "File not found. (os error 2)"
                                                        : "The system cannot find the file specified. (os error 2)");
}

TEST(ErrorText, CodeWithoutMessage) {
    // 317 is ERROR_MR_MID_NOT_FOUND: the message table has no entry for the code.
    EXPECT_EQ(os::error_text(0x1234567), "OS Error 19088743 (FormatMessageW() returned error 317)");
}

// error_text_from takes the code, the message if one was produced, and the lookup's error code.
// The cases show that trailing blanks and line ends of any mix are stripped, while leading blanks
// and inner line ends stay. The message is converted to UTF-8, and an empty message still gets the
// code suffix.
TEST(ErrorText, FormedFromTheMessage) {
    struct Case {
        std::wstring message;
        std::string text;
    };
    const Case cases[] = {
        {L"Access is denied.\r\n", "Access is denied. (os error 5)"},
        {L"Trailing mix \t \r\n\t\n", "Trailing mix (os error 5)"},
        {L"  Leading blanks stay", "  Leading blanks stay (os error 5)"},
        {L"Line one\r\nline two\r\n", "Line one\r\nline two (os error 5)"},
        {L"\u0414\u043e\u0441\u0442\u0443\u043f", "\xD0\x94\xD0\xBE\xD1\x81\xD1\x82\xD1\x83\xD0\xBF (os error 5)"},
        {L"", " (os error 5)"},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::error_text_from(5, c.message, 0), c.text);

    // A high surrogate with no low one after it makes the message unconvertible, so none of it is
    // used and the fallback names invalid UTF-16.
    const wchar_t lone_surrogate[] = {L'O', L'k', 0xD800, L'\r', L'\n'};
    EXPECT_EQ(win32::error_text_from(5, std::wstring_view(lone_surrogate, 5), 0),
              "OS Error 5 (FormatMessageW() returned invalid UTF-16)");
    // With no message, the third argument is reported as the lookup's error, and a negative code
    // prints with its sign.
    EXPECT_EQ(win32::error_text_from(-7, std::nullopt, 15100), "OS Error -7 (FormatMessageW() returned error 15100)");
}

// The emoji needs a surrogate pair in UTF-16 and four bytes in UTF-8, so the round trip covers
// both multi-unit forms; a low surrogate with no high one before it gives nullopt.
TEST(Utf16, RoundTripsAndRefusesLoneSurrogates) {
    const std::string text = "\xD0\x91\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80 ok";  // Cyrillic, an emoji
    const auto wide = win32::utf8_to_utf16(text);
    EXPECT_EQ(wide, L"\u0411\u0440\u0438 \U0001F600 ok");
    EXPECT_EQ(win32::utf16_to_utf8(wide), text);
    const wchar_t low_alone[] = {0xDC00, L'x'};
    EXPECT_EQ(win32::utf16_to_utf8(std::wstring_view(low_alone, 2)), std::nullopt);
}

TEST(Random, FillsEveryByteAndDiffersBetweenDraws) {
    std::array<std::uint8_t, 64> first{};
    std::array<std::uint8_t, 64> second{};
    ASSERT_TRUE(os::fill_random(first));
    ASSERT_TRUE(os::fill_random(second));
    EXPECT_NE(first, second);  // equal only with probability 2^-512
    // An empty span has nothing to fill, yet the call must still report success.
    EXPECT_TRUE(os::fill_random(std::span<std::uint8_t>()));
}

TEST(Executable, IsTheRunningTestProgram) {
    const auto self = os::executable_path();
    ASSERT_TRUE(self) << self.error().text;
    EXPECT_TRUE(self->is_absolute());
    EXPECT_EQ(self->filename(), "windows_tests.exe");
}

// GetCurrentThreadStackLimits gives the thread's reserved range, so high minus low must reach the
// requested 8 << 20 = 8388608 bytes. The thread's description must equal the name given to
// spawn_thread.
TEST(Threads, StackReservationNameAndJoin) {
    constexpr std::size_t stack = 8u << 20;
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    std::wstring name;
    std::atomic<bool> ran = false;
    // low, high and name are written on the new thread and read only after join, which orders
    // those writes before the checks.
    auto thread = os::spawn_thread(stack, "app-context", [&] {
        ::GetCurrentThreadStackLimits(&low, &high);
        // Looked up: the headers declare it only for newer Windows versions.
        using Function = HRESULT(WINAPI*)(HANDLE, PWSTR*);
        const auto get_description = reinterpret_cast<Function>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
        PWSTR description = nullptr;
        // If the function is absent or returns no text, name stays empty; the returned string is
        // the caller's to free with LocalFree.
        if (get_description != nullptr && SUCCEEDED(get_description(::GetCurrentThread(), &description)) &&
            description != nullptr) {
            name = description;
            ::LocalFree(description);
        }
        ::Sleep(50);  // join must wait for the end, not only for the start
        ran = true;
    });
    ASSERT_TRUE(thread) << thread.error().text;
    (*thread)->join();
    EXPECT_TRUE(ran);
    EXPECT_GE(high - low, stack);
    EXPECT_EQ(name, L"app-context");
    (*thread)->join();  // a second join is harmless
}

TEST(Threads, AThrowingBodyEndsOnlyItsThread) {
    std::atomic<bool> started = false;
    auto thread = os::spawn_thread(1u << 20, "thrower", [&] {
        started = true;
        // An int, not a std::exception, so the process survives only if spawn_thread's thread
        // catches any type of exception.
        throw 42;
    });
    ASSERT_TRUE(thread);
    (*thread)->join();
    // An exception that left the thread's start routine would have ended the whole process.
    EXPECT_TRUE(started);
}

}  // namespace
