#pragma once
// A recording test double of the desktop interfaces (platform/desktop.hpp). Every call that
// any of its objects receives is appended, in order, to one call list, so that a test can
// assert sequences such as "window main: show", "window main: set_focus", "webview main:
// eval ...". Operations named in `failing` answer with an error instead. The application's
// run() plays the first event (window "main", the asset table's setup, then the setup step) and then the events a
// test queued, each as the real loop would: a panic in a handler ends the loop with 101
// after that event, an exit request ends it with its code.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "platform/desktop.hpp"

namespace brivelta::testing {

struct RecordingState;

// The ordered list of calls. When mirror_file is set, every call is also appended to that
// file as one line, so a forked child's calls survive the child ending the process itself.
class CallLog {
public:
    void add(std::string call);
    const std::vector<std::string>& calls() const { return calls_; }
    // The calls that begin with prefix, in order.
    std::vector<std::string> starting_with(std::string_view prefix) const;
    bool contains(std::string_view call) const;
    void clear() { calls_.clear(); }
    std::optional<std::filesystem::path> mirror_file;

private:
    std::vector<std::string> calls_;
};

class RecordingWindow final : public platform::Window {
public:
    RecordingWindow(RecordingState& state, std::string label);
    std::string label() const override { return label_; }
    std::vector<std::string> webview_labels() const override { return webview_labels_; }
    Status show() override;
    Status hide() override;
    Status set_focus() override;
    Status minimize() override;

    bool visible = true;
    bool minimized = false;
    bool focused = false;
    std::vector<std::string> webview_labels_;

private:
    RecordingState& state_;
    std::string label_;
};

class RecordingWebview final : public platform::Webview {
public:
    RecordingWebview(RecordingState& state, std::string label, std::shared_ptr<RecordingWindow> window);
    std::string label() const override { return label_; }
    std::shared_ptr<platform::Window> window() override { return window_; }
    Status eval(std::string_view script) override;
    std::string document() const override { return live_document; }

    // The token of the document it shows, as the bridge would have handed it out.
    std::string live_document = "document-1";

private:
    RecordingState& state_;
    std::string label_;
    std::shared_ptr<RecordingWindow> window_;
};

class RecordingMenuItem final : public platform::MenuItem {
public:
    RecordingMenuItem(std::string item_id, std::string item_text, bool item_enabled)
        : text(std::move(item_text)), enabled(item_enabled), id_(std::move(item_id)) {}
    std::string id() const override { return id_; }

    std::string text;
    bool enabled;

private:
    std::string id_;
};

class RecordingMenu final : public platform::Menu {
public:
    explicit RecordingMenu(RecordingState& state) : state_(state) {}
    Status append(std::shared_ptr<platform::MenuItem> item) override;
    std::vector<std::shared_ptr<platform::MenuItem>> items;

private:
    RecordingState& state_;
};

class RecordingAppHandle final : public platform::AppHandle {
public:
    explicit RecordingAppHandle(RecordingState& state) : state_(state) {}

    const context::AppContext& context() const override;
    std::shared_ptr<platform::Webview> webview(std::string_view label) override;
    std::optional<platform::Image> default_window_icon() const override;
    Result<std::filesystem::path> app_data_dir() const override;
    Result<std::shared_ptr<platform::MenuItem>> create_menu_item(std::string id, std::string text,
                                                                 bool enabled) override;
    Result<std::shared_ptr<platform::Menu>> create_menu() override;
    Status build_tray(platform::TraySpec spec) override;
    Status request_exit(int code) override;
    void cleanup_and_exit(int code) override;

    // Creates a window with one web view of the same label (the shell's first event does
    // this for "main"); no call is recorded.
    std::shared_ptr<RecordingWindow> add_window(const std::string& label);
    std::shared_ptr<RecordingWindow> window(const std::string& label) const;
    void remove_window(const std::string& label);

private:
    RecordingState& state_;
};

class RecordingService final : public platform::Service {
public:
    RecordingService(RecordingState& state, std::string name) : state_(state), name_(std::move(name)) {}
    std::string_view name() const override { return name_; }
    // The hot-key service registers its hot keys here, in order, and fails on the first one
    // that state.held_hot_keys names (as another program holding it would make it fail).
    Status setup(platform::AppHandle& app) override;
    bool handle(platform::ServiceCall&) override { return false; }

    std::vector<platform::HotKey> hot_keys;
    platform::HotKeyHandler hot_key_handler;

private:
    RecordingState& state_;
    std::string name_;
};

// What a test sees of a command's answer.
struct Answer {
    bool resolved = false;
    platform::Json value;
};

// Everything the double holds; it outlives the builder and the application that shell code
// creates and drops.
struct RecordingState {
    RecordingState();

    CallLog log;
    std::set<std::string> failing;        // operations to fail, e.g. "window main: show"
    std::set<std::string> held_hot_keys;  // hot keys (to_string form) another program holds
    std::optional<platform::Image> default_icon;
    Result<std::filesystem::path> app_data_dir = fail("no application-data folder");

    RecordingAppHandle handle;
    std::unique_ptr<context::AppContext> context;  // set by build()
    std::map<std::string, std::shared_ptr<RecordingWindow>> windows;
    std::map<std::string, std::shared_ptr<RecordingWebview>> webviews;
    std::optional<platform::TraySpec> tray;
    // Whether a tray host is there to show the icon once build_tray has made it; a close
    // request tells the handlers that the icon is shown when both hold.
    bool tray_host_present = true;
    std::optional<int> exit_request;
    std::optional<int> cleanup_exit_code;

    platform::CommandHandler command_handler;
    platform::SetupHandler setup;
    std::vector<platform::WindowEventHandler> window_event_handlers;
    std::vector<std::shared_ptr<RecordingService>> services;  // in the order added

    // Records the call; answers the failure when the operation is listed in `failing`.
    Status record(std::string operation, std::string_view detail = {});
};

class RecordingPlatform final : public platform::Platform {
public:
    // What run() returns when the queued events are used up without an exit request (a real
    // loop would wait for more).
    static constexpr int idle_exit_code = 120;

    std::unique_ptr<platform::AppBuilder> create_builder() override;
    std::unique_ptr<platform::Service> create_notification_service() override;
    std::unique_ptr<platform::Service> create_global_shortcut_service(std::vector<platform::HotKey> hot_keys,
                                                                      platform::HotKeyHandler handler) override;

    // Events that run() plays after the first event, in order.
    std::vector<std::function<void(RecordingPlatform&)>> events;

    // Deliver events the way the desktop would (usable inside queued events or directly).
    void press_hot_key(const platform::HotKey& hot_key, platform::HotKeyState state = platform::HotKeyState::pressed);
    void choose_tray_item(std::string_view id);
    // A close request: the window-event handlers run, told whether the tray shows the icon;
    // the window is destroyed unless one of them prevented the close.
    void request_close(const std::string& label);
    // A command call as the bridge hands it on after admission.
    Answer invoke(std::string name, std::variant<platform::Json, std::vector<std::uint8_t>> arguments);

    RecordingService* service(std::string_view name) const;

    RecordingState state;
};

}  // namespace brivelta::testing
