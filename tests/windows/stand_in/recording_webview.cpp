/*
 * Supplies the test build's web-view engine. Each web view it makes is a stub tied to the real
 * Win32 window, and both creation and every script evaluation append one line to a record file in
 * the temporary folder, which tests read back to learn what the program asked for.
 */
#include "recording_webview.hpp"

#include <string>

#include "platform/os/os.hpp"
#include "platform/win32/main_window.hpp"

namespace brivelta::windows_test {
namespace {

namespace os = platform::os;

// temp_dir is asked anew on each call, so the record follows the current TMP setting.
void record(const std::string& line) {
    os::append_to_shared_file(os::temp_dir() / "brivelta-webview-record.txt", line + "\n");
}

class RecordingWebview final : public platform::Webview {
public:
    RecordingWebview(std::string label, std::weak_ptr<platform::win32::Win32Window> window)
        : label_(std::move(label)), window_(std::move(window)) {}
    std::string label() const override { return label_; }
    std::shared_ptr<platform::Window> window() override { return window_.lock(); }
    // Nothing is run: the script is only recorded, and success is always answered.
    Status eval(std::string_view script) override {
        record("eval " + std::string(script));
        return {};
    }

private:
    std::string label_;
    // Weak, so the web view keeps no window alive; window() answers null once the window is gone.
    std::weak_ptr<platform::win32::Win32Window> window_;
};

class RecordingEngine final : public platform::win32::WebviewEngine {
public:
    Result<std::shared_ptr<platform::Webview>> create_webview(
        const std::shared_ptr<platform::win32::Win32Window>& window, const context::WindowSpec& spec) override {
        record("created " + window->label() + " " + spec.url.text);
        return std::make_shared<RecordingWebview>(window->label(), window);
    }
};

}  // namespace

std::shared_ptr<platform::win32::WebviewEngine> create_recording_engine() {
    return std::make_shared<RecordingEngine>();
}

}  // namespace brivelta::windows_test
