/*
 * Checks how parsed hot keys become global shortcut portal entries and how a portal id leads back
 * to its hot key. The shortcut routes give five hot keys; each maps to an id in the accelerator's
 * key-code form, a preferred trigger in the portal's notation, and a description with the product
 * name. The reverse lookup from an id back to its hot key only accepts exact matches.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.hpp"
#include "platform/portal_shortcuts.hpp"
#include "shell/shortcuts.hpp"
#include "shell/startup.hpp"

namespace brivelta::platform {
namespace {

TEST(PortalShortcuts, TheFiveHotKeysBecomeShortcutsWithTheirControlTriggersInOrder) {
    // The routes parse into five hot keys, in the order the expected vectors list them.
    const auto hot_keys = shell::parse_hot_keys(shell::kShortcutRoutes);
    std::vector<std::string> ids, triggers, descriptions;
    for (const auto& hot_key : hot_keys) {
        const auto shortcut = portal_shortcut(hot_key);
        ids.push_back(shortcut.id);
        triggers.push_back(shortcut.preferred_trigger);
        descriptions.push_back(shortcut.description);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"Control+KeyN", "Control+KeyF", "Control+Digit1", "Control+Digit2",
                                             "Control+KeyT"}));
    EXPECT_EQ(triggers, (std::vector<std::string>{"CTRL+n", "CTRL+f", "CTRL+1", "CTRL+2", "CTRL+t"}));
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Бривельта: Ctrl+N", "Бривельта: Ctrl+F", "Бривельта: Ctrl+1",
                                                      "Бривельта: Ctrl+2", "Бривельта: Ctrl+T"}));
}

// Modifiers come out in the fixed order CTRL, ALT, SHIFT, LOGO whatever order the accelerator
// gives; letters become lower case and named keys take names such as Page_Down, Return and
// BackSpace.
TEST(PortalShortcuts, TriggersNameModifiersAndKeysTheWayTheShortcutNotationDoes) {
    const struct {
        const char* accelerator;
        const char* trigger;
    } cases[] = {
        {"Super+Shift+Alt+Ctrl+Q", "CTRL+ALT+SHIFT+LOGO+q"},
        {"Alt+F12", "ALT+F12"},
        {"Ctrl+PageDown", "CTRL+Page_Down"},
        {"Shift+Enter", "SHIFT+Return"},
        {"Ctrl+Backspace", "CTRL+BackSpace"},
        {"Space", "space"},
    };
    for (const auto& c : cases) {
        const auto hot_key = parse_accelerator(c.accelerator);
        ASSERT_TRUE(hot_key) << c.accelerator;
        EXPECT_EQ(portal_shortcut(*hot_key).preferred_trigger, c.trigger) << c.accelerator;
    }
}

TEST(PortalShortcuts, AnIdLeadsBackToItsHotKeyAndOnlyAnExactOne) {
    const auto hot_keys = shell::parse_hot_keys(shell::kShortcutRoutes);
    // Control+Digit2 is the fourth hot key, so it must be found at index 3.
    const auto cash = hot_key_of_shortcut(hot_keys, "Control+Digit2");
    ASSERT_TRUE(cash);
    EXPECT_EQ(*cash, hot_keys[3]);
    // The match is exact: an empty id, other letter case, another digit, a trailing blank and
    // trigger notation all find nothing.
    for (const char* other : {"", "control+digit2", "Control+Digit3", "Control+Digit2 ", "CTRL+2"}) {
        EXPECT_FALSE(hot_key_of_shortcut(hot_keys, other)) << other;
    }
}

}  // namespace
}  // namespace brivelta::platform
