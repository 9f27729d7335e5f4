// The bridge script as the WebKit channel completes it: the engine's post call names the
// channel's message handler, and no marker is left.

#include <gtest/gtest.h>

#include "platform/bridge/bridge_script.hpp"
#include "platform/gtk/bridge_channel.hpp"

namespace brivelta::platform::gtk {
namespace {

TEST(WebkitBridgeScript, PostsToTheNamedHandlerWithNoMarkerLeft) {
    const std::string script = bridge::bridge_script(std::string(64, 'c'), webkit_post_call());
    EXPECT_NE(script.find("handlers['brivelta']"), std::string::npos);
    EXPECT_EQ(script.find('@'), std::string::npos);
}

}  // namespace
}  // namespace brivelta::platform::gtk
