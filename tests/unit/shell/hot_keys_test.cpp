/*
 * Checks accelerator parsing and the shell's global shortcut path. parse_accelerator turns text
 * such as "CmdOrCtrl+N" into a HotKey of modifiers, key and id, and to_string prints it back.
 * shell::kShortcutRoutes pairs each accelerator with the page route it opens. For a known press,
 * on_global_shortcut shows and focuses the main window, then evaluates a navigation script in its
 * webview. The RecordingState log lets the tests check those calls and their order.
 */
#include <gtest/gtest.h>

#include "platform/hotkey.hpp"
#include "platform/keys.hpp"
#include "shell/main_window.hpp"
#include "shell/shortcuts.hpp"
#include "support/recording_platform.hpp"

namespace brivelta {
namespace {

using platform::HotKey;
using platform::HotKeyEvent;
using platform::HotKeyState;
using platform::Key;
using platform::Modifier;
using platform::parse_accelerator;

// Fails the current test when parsing fails, but still returns a default HotKey so the caller can
// go on comparing.
HotKey parsed(std::string_view text) {
    auto hot_key = parse_accelerator(text);
    EXPECT_TRUE(hot_key.has_value()) << text << ": " << (hot_key ? "" : hot_key.error().text);
    return hot_key.value_or(HotKey{});
}

TEST(Accelerator, ParsesModifiersAndKeysWhateverTheirSpelling) {
    struct Case {
        std::string_view text;
        Modifier modifiers;
        Key key;
    };
    // CmdOrCtrl maps to control, and letter case and spaces around parts do not matter. Keys take
    // either a bare name or the KeyX or DigitX form, and aliases such as Esc, Return and Delete
    // each map to one key.
    const Case cases[] = {
        {"CmdOrCtrl+N", Modifier::control, Key::n},
        {"commandorcontrol+n", Modifier::control, Key::n},
        {"Ctrl+1", Modifier::control, Key::digit_1},
        {"Control+Digit2", Modifier::control, Key::digit_2},
        {" Alt + Shift + KeyT ", Modifier::alt | Modifier::shift, Key::t},
        {"Super+F24", Modifier::super, Key::f24},
        {"Ctrl+Alt+Shift+Super+F1", Modifier::control | Modifier::alt | Modifier::shift | Modifier::super, Key::f1},
        {"F12", Modifier::none, Key::f12},
        {"Shift+Esc", Modifier::shift, Key::escape},
        {"Ctrl+Return", Modifier::control, Key::enter},
        {"Ctrl+PageDown", Modifier::control, Key::page_down},
        {"Alt+Up", Modifier::alt, Key::arrow_up},
        {"Ctrl+Space", Modifier::control, Key::space},
        {"Ctrl+Delete", Modifier::control, Key::del},
    };
    for (const auto& c : cases) {
        const auto hot_key = parsed(c.text);
        EXPECT_EQ(hot_key.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(hot_key.key, c.key) << c.text;
    }
}

TEST(Accelerator, EqualTextsGiveEqualHotKeysAndDifferentOnesDiffer) {
    const auto control_n = parsed("CmdOrCtrl+N");
    // A modifier named twice counts once, so "CTRL+CTRL+N" equals "Ctrl+N".
    for (std::string_view same : {"Ctrl+N", "control+n", "Control + KeyN", "CTRL+CTRL+N"}) {
        EXPECT_EQ(parsed(same), control_n) << same;
    }
    // Neighbours that a careless identifier could confuse: modifiers, digits against
    // function keys, letters against digits.
    const HotKey distinct[] = {parsed("Ctrl+N"), parsed("Ctrl+Shift+N"), parsed("Alt+N"),  parsed("N"),
                               parsed("Ctrl+1"), parsed("Ctrl+F1"),      parsed("Ctrl+F"), parsed("Ctrl+T"),
                               parsed("Ctrl+2"), parsed("Ctrl+F2")};
    // Every pair among the ten hot keys is compared, 45 pairs in all.
    for (std::size_t i = 0; i < std::size(distinct); ++i) {
        for (std::size_t j = i + 1; j < std::size(distinct); ++j) {
            EXPECT_NE(distinct[i].id, distinct[j].id) << i << " and " << j;
        }
    }
}

TEST(Accelerator, RefusesMalformedTexts) {
    // Modifiers must come first, with exactly one key last. Function keys run from F1 to F24 with
    // no leading zero. Each error text must quote the refused input.
    for (std::string_view text :
         {"", "Ctrl", "Ctrl+", "+N", "Ctrl++N", "Ctrl+Foo", "N+Ctrl", "Ctrl+N+M", "Ctrl+F0", "Ctrl+F25", "Ctrl+F01",
          "Ctrl+KP1", "Ctrl+Key1", "Ctrl+Digitx", "Hyper+N", "Ctrl+NN"}) {
        const auto result = parse_accelerator(text);
        EXPECT_FALSE(result.has_value()) << "'" << text << "' parsed";
        if (!result) {
            EXPECT_NE(result.error().text.find(std::string(text)), std::string::npos) << text;
        }
    }
}

TEST(Accelerator, NamesHotKeysInTheServiceNotationWhichParsesBack) {
    // Printing uses the fixed modifier order Control, Alt, Shift, Super whatever the input order,
    // and the KeyX, DigitX and ArrowX key names.
    EXPECT_EQ(platform::to_string(parsed("CmdOrCtrl+N")), "Control+KeyN");
    EXPECT_EQ(platform::to_string(parsed("CmdOrCtrl+1")), "Control+Digit1");
    EXPECT_EQ(platform::to_string(parsed("shift+alt+ctrl+super+f7")), "Control+Alt+Shift+Super+F7");
    EXPECT_EQ(platform::to_string(parsed("Ctrl+Left")), "Control+ArrowLeft");
    // Printing a hot key and parsing the text again must give an equal HotKey.
    for (std::string_view text : {"CmdOrCtrl+T", "Alt+Shift+9", "F24", "Super+Escape", "Ctrl+Del"}) {
        const auto hot_key = parsed(text);
        EXPECT_EQ(parsed(platform::to_string(hot_key)), hot_key) << text;
    }
}

TEST(ShortcutRoutes, AreTheFiveControlKeysWithTheirRoutes) {
    const std::pair<Key, std::string_view> expected[] = {
        {Key::n, "/calendar/new"}, {Key::f, "/clients"},        {Key::digit_1, "/calendar"},
        {Key::digit_2, "/cash"},   {Key::t, "/calendar/today"},
    };
    // The table must hold exactly these five rows in this order, so adding a shortcut means
    // extending the expected list too.
    ASSERT_EQ(shell::kShortcutRoutes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto hot_key = parsed(shell::kShortcutRoutes[i].accelerator);
        EXPECT_EQ(hot_key.modifiers, Modifier::control);
        EXPECT_EQ(hot_key.key, expected[i].first);
        EXPECT_EQ(shell::kShortcutRoutes[i].route, expected[i].second);
    }
    // The script calls the page's navigate function only if it exists, so a page without it raises
    // no error.
    EXPECT_EQ(shell::navigation_script("/cash"), "window.tessaroNavigate && window.tessaroNavigate('/cash')");
}

class GlobalShortcut : public ::testing::Test {
protected:
    void SetUp() override { window = state.handle.add_window("main"); }

    // Parses the accelerator and delivers an event carrying the same id, by default a press.
    void press(std::string_view accelerator, HotKeyState key_state = HotKeyState::pressed) {
        const auto hot_key = parsed(accelerator);
        shell::on_global_shortcut(state.handle, hot_key, HotKeyEvent{hot_key.id, key_state});
    }

    testing::RecordingState state;
    std::shared_ptr<testing::RecordingWindow> window;
};

TEST_F(GlobalShortcut, EachPressShowsFocusesAndNavigatesToItsRoute) {
    for (const auto& row : shell::kShortcutRoutes) {
        state.log.clear();
        // The window starts hidden each round, so the show call is seen to make it visible.
        window->visible = false;
        press(row.accelerator);
        // Show, then focus, then navigation: the log must hold exactly these three calls in this
        // order.
        const std::vector<std::string> expected = {
            "window main: show", "window main: set_focus",
            "webview main: eval window.tessaroNavigate && window.tessaroNavigate('" + std::string(row.route) + "')"};
        EXPECT_EQ(state.log.calls(), expected) << row.accelerator;
        EXPECT_TRUE(window->visible);
        EXPECT_TRUE(window->focused);
    }
}

TEST_F(GlobalShortcut, MatchesOnTheHotKeyNotOnTheEventIdentifier) {
    const auto hot_key = parsed("CmdOrCtrl+2");
    // The event's id is one off the hot key's, yet the route is still taken, because the handler
    // decides by the HotKey passed in.
    shell::on_global_shortcut(state.handle, hot_key, HotKeyEvent{hot_key.id + 1, HotKeyState::pressed});
    EXPECT_TRUE(state.log.contains("webview main: eval window.tessaroNavigate && window.tessaroNavigate('/cash')"));
}

TEST_F(GlobalShortcut, ReleasesAndUnknownHotKeysChangeNothing) {
    window->visible = false;
    press("CmdOrCtrl+N", HotKeyState::released);
    press("Ctrl+Shift+N");
    press("Ctrl+3");
    press("Alt+F");
    // Same key and modifiers but an identifier the parser would never give.
    auto forged = parsed("Ctrl+T");
    // Flipping the top bit keeps the key and modifiers but gives an id no parse produces, and the
    // handler must ignore it.
    forged.id ^= 0x8000'0000u;
    shell::on_global_shortcut(state.handle, forged, HotKeyEvent{forged.id, HotKeyState::pressed});
    EXPECT_TRUE(state.log.calls().empty());
    EXPECT_FALSE(window->visible);
}

TEST_F(GlobalShortcut, WithoutAMainWindowThePressIsDropped) {
    // With no main window nothing at all is logged, not even a show attempt.
    state.handle.remove_window("main");
    press("CmdOrCtrl+N");
    EXPECT_TRUE(state.log.calls().empty());
}

TEST_F(GlobalShortcut, FailedShowAndFocusStillLetThePageNavigate) {
    // Both window calls are made to fail; the handler still makes all three calls, with navigation
    // last.
    state.failing = {"window main: show", "window main: set_focus"};
    press("CmdOrCtrl+F");
    EXPECT_EQ(state.log.calls().size(), 3u);
    EXPECT_EQ(state.log.calls().back(),
              "webview main: eval window.tessaroNavigate && window.tessaroNavigate('/clients')");
}

TEST(MainWindow, YieldsTheMainWindowOnlyWhenItHoldsWebViewsOfItsOwnLabel) {
    testing::RecordingState state;
    // With no windows at all there is no main window.
    EXPECT_FALSE(shell::main_window(state.handle));

    auto window = state.handle.add_window("main");
    auto found = shell::main_window(state.handle);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->window->label(), "main");
    EXPECT_EQ(found->webview->label(), "main");

    // A second webview label on the window makes main_window refuse it, although one of its
    // webviews is still main.
    window->webview_labels_ = {"main", "other"};
    EXPECT_FALSE(shell::main_window(state.handle));
}

}  // namespace
}  // namespace brivelta
