// Parts of the Win32 desktop backend that need no display: the WebView2 runtime look-up in the
// registry, the hot keys' Win32 codes and their registration, and icons from RGBA pixels.
// (The window, tray and hot keys on a desktop are tested under Wine by desktop/.)
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "context/app_context.hpp"
#include "context/window_icon.hpp"
#include "platform/win32/hotkey_keys.hpp"
#include "platform/win32/hotkey_service.hpp"
#include "platform/win32/icon_image.hpp"
#include "platform/win32/webview_runtime.hpp"
#include "shell/shortcuts.hpp"

namespace platform = brivelta::platform;
namespace win32 = brivelta::platform::win32;

namespace {

// --- the WebView2 runtime look-up

constexpr const wchar_t* kClientKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// A registry root together with the WOW64 view flag it is opened through; the user place adds no
// view flag.
struct RegistryPlace {
    HKEY root;
    REGSAM view;
};
// The machine hive is looked up in both its 32-bit and 64-bit views, and then the current user's
// hive.
const RegistryPlace kMachine32{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};
const RegistryPlace kMachine64{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY};
const RegistryPlace kUser{HKEY_CURRENT_USER, 0};

// The test runs in a Wine prefix of its own, so it may write where an installer would.
class RuntimeRegistry : public testing::Test {
protected:
    // Clearing both before and after each test keeps a version written by one test from being
    // found by the next.
    void SetUp() override { remove_all(); }
    void TearDown() override { remove_all(); }

    // The delete's result is not checked, because a key that is already absent is the wanted
    // state.
    static void remove_all() {
        for (const auto& place : {kMachine32, kMachine64, kUser}) {
            ::RegDeleteKeyExW(place.root, kClientKey, place.view, 0);
        }
    }

    // Creates the client key in the given place, with that place's view, and sets its "pv" string
    // value.
    static void write_pv(const RegistryPlace& place, const std::wstring& value) {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(place.root, kClientKey, 0, nullptr, 0, KEY_SET_VALUE | place.view, nullptr, &key,
                                    nullptr),
                  ERROR_SUCCESS);
        const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        EXPECT_EQ(::RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
};

// An absent value, an empty one and the all-zero version all count as not installed.
TEST(RuntimeVersion, OnlyANonEmptyRealVersionMeansInstalled) {
    EXPECT_FALSE(win32::names_installed_runtime(std::nullopt));
    EXPECT_FALSE(win32::names_installed_runtime(L""));
    EXPECT_FALSE(win32::names_installed_runtime(L"0.0.0.0"));
    EXPECT_TRUE(win32::names_installed_runtime(L"120.0.2210.91"));
}

TEST_F(RuntimeRegistry, NothingRegisteredIsNotInstalled) {
    EXPECT_EQ(win32::installed_webview_runtime_version(), std::nullopt);
}

// Each place gets a different last number, so the version returned shows which place was read; the
// result comes back as a narrow string.
TEST_F(RuntimeRegistry, EachPlaceAloneIsFound) {
    const std::array places{kMachine32, kMachine64, kUser};
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        remove_all();
        write_pv(places[i], L"121.0.2277." + std::to_wstring(i));
        EXPECT_EQ(win32::installed_webview_runtime_version(), "121.0.2277." + std::to_string(i));
    }
}

// The all-zero and empty values under the machine do not end the search, so the version under the
// user is still reached.
TEST_F(RuntimeRegistry, UninstalledAndEmptyValuesAreSkipped) {
    write_pv(kMachine32, L"0.0.0.0");
    write_pv(kMachine64, L"");
    EXPECT_EQ(win32::installed_webview_runtime_version(), std::nullopt);
    // A value left behind per machine does not hide a per-user installation.
    write_pv(kUser, L"119.0.2151.58");
    EXPECT_EQ(win32::installed_webview_runtime_version(), "119.0.2151.58");
}

// --- hot keys

TEST(HotKeyCodes, TheFiveAcceleratorsAreControlWithMainRowKeys) {
    // The expected codes follow the order of kShortcutRoutes; letters and main-row digits use
    // their upper-case character codes as virtual keys.
    const std::array<unsigned, 5> expected{'N', 'F', '1', '2', 'T'};
    for (std::size_t i = 0; i < brivelta::shell::kShortcutRoutes.size(); ++i) {
        const auto hot_key = platform::parse_accelerator(brivelta::shell::kShortcutRoutes[i].accelerator);
        ASSERT_TRUE(hot_key);
        SCOPED_TRACE(brivelta::shell::kShortcutRoutes[i].accelerator);
        EXPECT_EQ(win32::modifier_flags(hot_key->modifiers), static_cast<unsigned>(MOD_CONTROL));
        EXPECT_EQ(win32::virtual_key(hot_key->key), expected[i]);
    }
    // "1" is the main-row digit, not the numeric keypad's key.
    EXPECT_NE(win32::virtual_key(platform::parse_accelerator("Ctrl+1")->key), static_cast<unsigned>(VK_NUMPAD1));
}

// Named keys map to their Win32 codes; PageDown is VK_NEXT.
TEST(HotKeyCodes, OtherKeysAndModifiers) {
    const auto code = [](const char* text) { return win32::virtual_key(platform::parse_accelerator(text)->key); };
    EXPECT_EQ(code("F1"), static_cast<unsigned>(VK_F1));
    EXPECT_EQ(code("F24"), static_cast<unsigned>(VK_F24));
    EXPECT_EQ(code("PageDown"), static_cast<unsigned>(VK_NEXT));
    EXPECT_EQ(code("ArrowLeft"), static_cast<unsigned>(VK_LEFT));
    EXPECT_EQ(code("Delete"), static_cast<unsigned>(VK_DELETE));
    // All four modifiers together; Super becomes MOD_WIN.
    const auto all = platform::parse_accelerator("Ctrl+Alt+Shift+Super+A");
    ASSERT_TRUE(all);
    EXPECT_EQ(win32::modifier_flags(all->modifiers),
              static_cast<unsigned>(MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN));
}

// The hot-key service reaches the application only when a key is pressed; setting it up
// needs the handle and nothing behind it.
class UnusedApp final : public platform::AppHandle {
public:
    // Reaching context() aborts the process, so a set-up that asked for it would end the test run.
    // Every other member returns nothing or a failure.
    const brivelta::context::AppContext& context() const override { std::abort(); }
    std::shared_ptr<platform::Webview> webview(std::string_view) override { return nullptr; }
    std::optional<platform::Image> default_window_icon() const override { return std::nullopt; }
    brivelta::Result<std::filesystem::path> app_data_dir() const override { return brivelta::fail("unused"); }
    brivelta::Result<std::shared_ptr<platform::MenuItem>> create_menu_item(std::string, std::string, bool) override {
        return brivelta::fail("unused");
    }
    brivelta::Result<std::shared_ptr<platform::Menu>> create_menu() override { return brivelta::fail("unused"); }
    brivelta::Status build_tray(platform::TraySpec) override { return brivelta::fail("unused"); }
    brivelta::Status request_exit(int) override { return brivelta::fail("unused"); }
    void cleanup_and_exit(int) override {}
};

// Parses each accelerator text into a hot key, in the order given.
std::vector<platform::HotKey> hot_keys(std::initializer_list<const char*> texts) {
    std::vector<platform::HotKey> keys;
    for (const char* text : texts) keys.push_back(*platform::parse_accelerator(text));
    return keys;
}

// A hot key that "another program" holds for the length of a test.
class HeldElsewhere {
public:
    // Registers with no window, so the hot key belongs to this thread; held_ records success, so
    // the destructor releases only what it got.
    HeldElsewhere(unsigned modifiers, unsigned key) {
        held_ = ::RegisterHotKey(nullptr, kId, modifiers | MOD_NOREPEAT, key) != 0;
    }
    ~HeldElsewhere() {
        if (held_) ::UnregisterHotKey(nullptr, kId);
    }
    bool held() const { return held_; }

private:
    // The id differs from the probe's 0x7002, so this thread can hold both registrations at once.
    static constexpr int kId = 0x7001;
    bool held_ = false;
};

// Probes a combination by taking it and releasing it at once; on failure the system's error is
// left for the caller to read.
bool free_to_register(unsigned modifiers, unsigned key) {
    if (!::RegisterHotKey(nullptr, 0x7002, modifiers, key)) return false;
    ::UnregisterHotKey(nullptr, 0x7002);
    return true;
}

// Control+1 is taken first, so set-up fails at the third key. The error names that key as
// "Control+Digit1", and the N and F keys already registered are released again.
TEST(HotKeyService, AKeyHeldElsewhereFailsWithItsNameAndReleasesTheOnesBefore) {
    const HeldElsewhere held(MOD_CONTROL, '1');
    ASSERT_TRUE(held.held());
    UnusedApp app;
    auto service = win32::create_global_shortcut_service(hot_keys({"CmdOrCtrl+N", "CmdOrCtrl+F", "CmdOrCtrl+1"}),
                                                         [](auto&, auto&, auto&) {});
    // The service's name is checked before set-up.
    EXPECT_EQ(service->name(), "global-shortcut");
    const auto status = service->setup(app);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().text, "HotKey already registered: Control+Digit1");
    // Nothing is left registered by the failed set-up.
    EXPECT_TRUE(free_to_register(MOD_CONTROL, 'N'));
    EXPECT_TRUE(free_to_register(MOD_CONTROL, 'F'));
}

// The keys stay registered while the service object lives; leaving the inner block destroys the
// service and frees them.
TEST(HotKeyService, RegisteredKeysAreHeldUntilTheServiceGoes) {
    UnusedApp app;
    {
        auto service =
            win32::create_global_shortcut_service(hot_keys({"CmdOrCtrl+N", "CmdOrCtrl+T"}), [](auto&, auto&, auto&) {});
        ASSERT_TRUE(service->setup(app));
        EXPECT_FALSE(free_to_register(MOD_CONTROL, 'N'));
        // This shows the probe failed because the combination is taken, and not for some other
        // reason.
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
        EXPECT_FALSE(free_to_register(MOD_CONTROL, 'T'));
    }
    EXPECT_TRUE(free_to_register(MOD_CONTROL, 'N'));
    EXPECT_TRUE(free_to_register(MOD_CONTROL, 'T'));
}

// --- icons

TEST(IconImage, TheDefaultWindowIconBecomesA32PixelIcon) {
    // The built-in default icon must become a 32 by 32 icon with 32 bits a pixel.
    const auto icon = win32::icon_from_image(brivelta::context::default_window_icon());
    ASSERT_TRUE(icon);
    ICONINFO info{};
    // GetIconInfo hands back two bitmaps that the caller owns, hence the two deletes at the end.
    ASSERT_TRUE(::GetIconInfo(icon->get(), &info));
    BITMAP colour{};
    ASSERT_TRUE(::GetObjectW(info.hbmColor, sizeof colour, &colour));
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    EXPECT_EQ(colour.bmBitsPixel, 32);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
}

// Sixteen bytes are four RGBA pixels, so 2 by 2 fits. 3 by 2 would need 24 bytes, and a zero size
// or no pixels at all also make no icon.
TEST(IconImage, PixelsThatDoNotMatchTheSizeMakeNoIcon) {
    const std::array<std::uint8_t, 16> four_pixels{};
    EXPECT_TRUE(win32::icon_from_image({four_pixels, 2, 2}).has_value());
    EXPECT_FALSE(win32::icon_from_image({four_pixels, 3, 2}).has_value());
    EXPECT_FALSE(win32::icon_from_image({four_pixels, 0, 0}).has_value());
    EXPECT_FALSE(win32::icon_from_image({{}, 2, 2}).has_value());
}

}  // namespace
