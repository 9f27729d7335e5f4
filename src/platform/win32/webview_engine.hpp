#pragma once
// The seam between the Win32 window and the web view inside it. The program's build uses the
// engine of webview_runtime_engine.cpp, which finds the WebView2 runtime but has no web view
// to put on it; a test build puts a stand-in here to drive the real window, tray and hot keys.

#include <memory>

#include "context/window_spec.hpp"
#include "platform/desktop.hpp"

namespace brivelta::platform::win32 {

class Win32Window;

class WebviewEngine {
public:
    virtual ~WebviewEngine() = default;
    // The web view of the window, labelled like the window, opened on the definition's page;
    // or the reason there is none (window creation then fails with it).
    virtual Result<std::shared_ptr<Webview>> create_webview(const std::shared_ptr<Win32Window>& window,
                                                            const context::WindowSpec& spec) = 0;
};

// Looks for the WebView2 runtime when a window wants its web view: without one it shows the
// modal "Error" dialog with the download link and fails once that is closed; with one it fails
// all the same, since this build carries no web view.
std::unique_ptr<WebviewEngine> create_webview_runtime_engine();

}  // namespace brivelta::platform::win32
