// The web-view engine of the program's Windows build. The WebView2 SDK (its header and loader)
// cannot be reached from the machines this is built on, so there is no web view to create:
// the engine finds out whether the runtime is installed, tells the user when it is not, and
// fails in either case with a text that says why. Nothing pretends to show a page.

#include <string>

#include "platform/win32/main_window.hpp"
#include "platform/win32/runtime_missing_dialog.hpp"
#include "platform/win32/webview_engine.hpp"
#include "platform/win32/webview_runtime.hpp"

namespace brivelta::platform::win32 {
namespace {

class RuntimeEngine final : public WebviewEngine {
public:
    Result<std::shared_ptr<Webview>> create_webview(const std::shared_ptr<Win32Window>& window,
                                                    const context::WindowSpec&) override {
        const std::string what = "cannot create the web view of window `" + window->label() + "`: ";
        const auto version = installed_webview_runtime_version();
        if (!version) {
            show_runtime_missing_dialog();
            return fail(what + "the Microsoft Edge WebView2 Runtime is not installed");
        }
        return fail(what + "this Windows build has no web view (the WebView2 Runtime " + *version +
                    " is installed, but the program was built without the WebView2 SDK)");
    }
};

}  // namespace

std::unique_ptr<WebviewEngine> create_webview_runtime_engine() { return std::make_unique<RuntimeEngine>(); }

}  // namespace brivelta::platform::win32
