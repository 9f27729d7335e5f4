/*
 * Checks what the view does with each address, judged against the local origin. Web pages, the
 * local origin, blobs of either, and about:blank and about:srcdoc load. Phone and mail links go to
 * the desktop when the user clicked them and are ignored otherwise. Every other address is
 * ignored, including another host or a port on the shell scheme.
 */
#include <gtest/gtest.h>

#include <string>

#include "context/navigation_policy.hpp"

namespace brivelta::context {
namespace {

TEST(NavigationPolicy, TheViewGoesOnlyToTheWebAndTheLocalOrigin) {
    using enum NavigationVerdict;
    struct Case {
        std::string address;
        NavigationVerdict clicked;  // a link the user clicked
        NavigationVerdict script;   // any other navigation
    };
    const Case cases[] = {
        {"https://admin.brivelta.ru/calendar", load, load},
        {"http://localhost:5173/", load, load},
        {"HTTP://Example.org", load, load},
        {"shell://localhost/", load, load},
        {"shell://localhost/index.html?x#y", load, load},
        {"blob:https://admin.brivelta.ru/5e2a", load, load},
        {"blob:shell://localhost/5e2a", load, load},
        {"about:blank", load, load},
        {"about:srcdoc", load, load},
        {"tel:+7 900 123-45-67", hand_to_desktop, ignore},
        {"TEL:+79001234567", hand_to_desktop, ignore},
        {"mailto:anna@example.org?subject=Запись", hand_to_desktop, ignore},
        // Everything else would strand the window on the engine's error page, or worse.
        {"shell://evil/", ignore, ignore},
        {"shell://localhost:8080/", ignore, ignore},
        {"http://", ignore, ignore},
        {"blob:null/1", ignore, ignore},
        {"blob:data:text/html,x", ignore, ignore},
        {"data:text/html,<p>x", ignore, ignore},
        {"javascript:alert(1)", ignore, ignore},
        {"file:///etc/passwd", ignore, ignore},
        {"about:config", ignore, ignore},
        {"sms:+79001234567", ignore, ignore},
        {"ftp://example.org/", ignore, ignore},
        {"ws://example.org/", ignore, ignore},
        {"x-unknown:thing", ignore, ignore},
        {"no scheme at all", ignore, ignore},
        {"", ignore, ignore},
    };
    const Origin local = *local_origin_of("shell://localhost");
    for (const Case& c : cases) {
        // Each address is judged as a click and as any other navigation; only tel: and mailto:
        // give different verdicts in the two.
        EXPECT_EQ(judge_navigation({c.address, true}, local), c.clicked) << c.address;
        EXPECT_EQ(judge_navigation({c.address, false}, local), c.script) << c.address;
    }
}

}  // namespace
}  // namespace brivelta::context
