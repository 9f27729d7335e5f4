#pragma once
// The Windows backend as an entry point sees it, with the web-view engine it puts into the
// windows: desktop_platform() uses the WebView2 runtime's; a test build passes a stand-in.

#include <memory>

#include "platform/desktop.hpp"
#include "platform/win32/webview_engine.hpp"

namespace brivelta::platform::win32 {

std::unique_ptr<Platform> create_platform(std::shared_ptr<WebviewEngine> engine);

}  // namespace brivelta::platform::win32
