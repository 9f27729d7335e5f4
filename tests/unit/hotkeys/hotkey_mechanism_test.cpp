/*
 * Checks how the hot key mechanism is chosen from session facts and a portal probe, and what text
 * is given when none can be used. The probe is a counted callback, so the test sees both the
 * choice and whether the portal was asked. By the table, only the X11 session row decides without
 * asking; every other row asks once, takes the portal when it answers yes, falls back to X11 grabs
 * where the facts allow it, and otherwise gets none.
 */
#include <gtest/gtest.h>

#include "platform/hotkey_mechanism.hpp"

namespace brivelta::platform {
namespace {

// One row: a label for failure output, the facts, the probe's answer, the expected mechanism and
// whether the probe must be called.
struct Case {
    const char* session;
    SessionFacts facts;
    bool portal;
    HotKeyMechanism expected;
    bool portal_asked;
};

TEST(HotKeyMechanism, FollowsTheSessionAndAsksThePortalOnlyWhenItDecides) {
    const Case cases[] = {
        {"X11 session", {false, true}, true, HotKeyMechanism::x11_grabs, false},
        {"Wayland with the portal", {true, true}, true, HotKeyMechanism::portal, true},
        {"Wayland with XWayland, no portal", {true, true}, false, HotKeyMechanism::x11_grabs, true},
        {"Wayland without XWayland, with the portal", {true, false}, true, HotKeyMechanism::portal, true},
        {"Wayland without XWayland or portal", {true, false}, false, HotKeyMechanism::none, true},
        {"no display at all, with the portal", {false, false}, true, HotKeyMechanism::portal, true},
        {"no display at all", {false, false}, false, HotKeyMechanism::none, true},
    };
    for (const Case& c : cases) {
        int asked = 0;
        // The probe counts its calls and returns the row's portal answer.
        const auto mechanism = choose_hot_key_mechanism(c.facts, [&] {
            ++asked;
            return c.portal;
        });
        EXPECT_EQ(mechanism, c.expected) << c.session;
        EXPECT_EQ(asked, c.portal_asked ? 1 : 0) << c.session;
    }
}

TEST(HotKeyMechanism, TheFailureTextNamesWhatIsMissingAndWhatToDo) {
    // The same facts as the Wayland rows without XWayland, where no mechanism is left.
    const std::string text = no_hot_key_mechanism_text({true, false});
    for (const char* part :
         {"org.freedesktop.portal.GlobalShortcuts", "DISPLAY is not set", "XWayland", "X11 session", "KDE Plasma"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
}

}  // namespace
}  // namespace brivelta::platform
