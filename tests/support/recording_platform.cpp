/*
 * Implements the recording double. Every object writes its calls, through RecordingState::record
 * or CallLog::add, into one shared log, and record turns any operation named in failing into an
 * error. The builder stores handlers and services in the state; build() keeps the context and sets
 * up each service in order before handing back the application. run() plays the first event and
 * then the queued events, turns a panic into 101 and stops at the first exit request. invoke
 * stands in for the bridge: it captures the answer a handler sends and checks that accepted
 * commands answer and declined ones do not.
 */
#include "support/recording_platform.hpp"

#include <algorithm>
#include <fstream>

#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "context/asset_table.hpp"
#include "platform/panic.hpp"

namespace brivelta::testing {

using platform::Json;

void CallLog::add(std::string call) {
    // Opens the mirror file anew in append mode for each call and closes it at the end of the
    // statement, so each line is written out before add returns.
    if (mirror_file) std::ofstream(*mirror_file, std::ios::app) << call << '\n';
    calls_.push_back(std::move(call));
}

std::vector<std::string> CallLog::starting_with(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const auto& call : calls_) {
        if (call.starts_with(prefix)) found.push_back(call);
    }
    return found;
}

// A whole-string match; use starting_with for prefixes.
bool CallLog::contains(std::string_view call) const { return std::ranges::find(calls_, call) != calls_.end(); }

// The handle stores only a reference to the state being built, which is why the state must outlive
// the handle's users.
RecordingState::RecordingState() : handle(*this) {}

// The call is logged before the failure check, so a failed operation still appears in the log. The
// key in failing is the operation alone, without the detail, e.g. "window main: show".
Status RecordingState::record(std::string operation, std::string_view detail) {
    log.add(detail.empty() ? operation : operation + " " + std::string(detail));
    if (failing.contains(operation)) return fail(operation + " failed");
    return {};
}

// ---- windows and web views

RecordingWindow::RecordingWindow(RecordingState& state, std::string label) : state_(state), label_(std::move(label)) {}

Status RecordingWindow::show() {
    // The flag changes only when the call succeeds, so a failing show leaves visible as it was.
    auto status = state_.record("window " + label_ + ": show");
    if (status) visible = true;
    return status;
}

Status RecordingWindow::hide() {
    auto status = state_.record("window " + label_ + ": hide");
    // Hiding also drops focus, so a later set_focus needs a show first.
    if (status) {
        visible = false;
        focused = false;
    }
    return status;
}

Status RecordingWindow::set_focus() {
    auto status = state_.record("window " + label_ + ": set_focus");
    // Focus goes only to a visible, unminimized window; otherwise the call is logged and succeeds
    // (unless listed in failing) but changes nothing.
    if (status && visible && !minimized) focused = true;
    return status;
}

Status RecordingWindow::minimize() {
    auto status = state_.record("window " + label_ + ": minimize");
    if (status) {
        minimized = true;
        focused = false;
    }
    return status;
}

RecordingWebview::RecordingWebview(RecordingState& state, std::string label, std::shared_ptr<RecordingWindow> window)
    : state_(state), label_(std::move(label)), window_(std::move(window)) {}

// The whole script becomes the detail, so tests match on "webview main: eval" followed by the
// script text.
Status RecordingWebview::eval(std::string_view script) { return state_.record("webview " + label_ + ": eval", script); }

Status RecordingMenu::append(std::shared_ptr<platform::MenuItem> item) {
    // The item's id is logged, and the item is kept only when the append succeeds.
    auto status = state_.record("menu: append", item->id());
    if (status) items.push_back(std::move(item));
    return status;
}

// ---- application handle

const context::AppContext& RecordingAppHandle::context() const {
    // context is filled by build(); asking earlier panics instead of dereferencing null.
    if (!state_.context) platform::panic("the recording application has not been built");
    return *state_.context;
}

std::shared_ptr<platform::Webview> RecordingAppHandle::webview(std::string_view label) {
    const auto found = state_.webviews.find(std::string(label));
    // Unknown labels and removed windows give null.
    return found == state_.webviews.end() ? nullptr : found->second;
}

std::optional<platform::Image> RecordingAppHandle::default_window_icon() const { return state_.default_icon; }

// Returns the preset result, which by default is a failure. Code such as snapshot_path therefore
// takes its temporary-folder fallback unless a test sets a folder.
Result<std::filesystem::path> RecordingAppHandle::app_data_dir() const { return state_.app_data_dir; }

Result<std::shared_ptr<platform::MenuItem>> RecordingAppHandle::create_menu_item(std::string id, std::string text,
                                                                                 bool enabled) {
    // The detail spells out id, text and enabled state, e.g. "handle: create_menu_item quit Quit
    // enabled".
    auto status = state_.record("handle: create_menu_item", id + " " + text + (enabled ? " enabled" : " disabled"));
    if (!status) return std::unexpected(status.error());
    return std::make_shared<RecordingMenuItem>(std::move(id), std::move(text), enabled);
}

Result<std::shared_ptr<platform::Menu>> RecordingAppHandle::create_menu() {
    auto status = state_.record("handle: create_menu");
    if (!status) return std::unexpected(status.error());
    return std::make_shared<RecordingMenu>(state_);
}

Status RecordingAppHandle::build_tray(platform::TraySpec spec) {
    auto status = state_.record("handle: build_tray");
    if (status) state_.tray = std::move(spec);
    return status;
}

Status RecordingAppHandle::request_exit(int code) {
    auto status = state_.record("handle: request_exit", std::to_string(code));
    // Only stores the code. run() ends the loop after the current event, logs "app: cleanup" and
    // drops the tray.
    if (status) state_.exit_request = code;
    return status;
}

// Unlike request_exit, this step cannot fail: the record result is dropped, the code is kept and
// the tray is dropped at once. run() returns this code ahead of any exit request.
void RecordingAppHandle::cleanup_and_exit(int code) {
    (void)state_.record("handle: cleanup_and_exit", std::to_string(code));
    state_.cleanup_exit_code = code;
    state_.tray.reset();
}

std::shared_ptr<RecordingWindow> RecordingAppHandle::add_window(const std::string& label) {
    auto window = std::make_shared<RecordingWindow>(state_, label);
    // The web view shares the window's label, and both maps are keyed by it, so calling add_window
    // with an existing label replaces both entries.
    window->webview_labels_ = {label};
    state_.windows[label] = window;
    state_.webviews[label] = std::make_shared<RecordingWebview>(state_, label, window);
    return window;
}

std::shared_ptr<RecordingWindow> RecordingAppHandle::window(const std::string& label) const {
    const auto found = state_.windows.find(label);
    return found == state_.windows.end() ? nullptr : found->second;
}

// Dropping both map entries is what makes window() and webview() return null after a close.
void RecordingAppHandle::remove_window(const std::string& label) {
    state_.windows.erase(label);
    state_.webviews.erase(label);
}

// ---- services

Status RecordingService::setup(platform::AppHandle&) {
    // A failing setup is wrapped in the plugin-initialization message, so a test sees the same
    // prefix the hot-key conflict below uses.
    if (auto status = state_.record("service " + name_ + ": setup"); !status) {
        return fail("failed to initialize plugin `" + name_ + "`: " + status.error().text);
    }
    // Hot keys register in order, and the first held one stops setup. Keys after it are never
    // registered, while the earlier ones stay in the log.
    for (const auto& hot_key : hot_keys) {
        const auto text = platform::to_string(hot_key);
        if (state_.held_hot_keys.contains(text)) {
            return fail("failed to initialize plugin `" + name_ + "`: HotKey already registered: " + text);
        }
        // Registrations go straight into the log instead of through record, so failing cannot make
        // them fail.
        state_.log.add("service " + name_ + ": register " + text);
    }
    return {};
}

// ---- builder and application

namespace {

class RecordingApp final : public platform::App {
public:
    explicit RecordingApp(RecordingPlatform& platform) : platform_(platform) {}

    // A panic in the first event or in any queued handler ends with 101. After each event a
    // cleanup exit is checked before an exit request, so an event that asks for both returns the
    // cleanup code.
    int run() override {
        auto& state = platform_.state;
        state.log.add("app: run");
        const auto panicked = platform::catch_panic([&] { first_event(); });
        if (panicked) return 101;
        for (auto& event : platform_.events) {
            if (platform::catch_panic([&] { event(platform_); })) return 101;
            if (state.cleanup_exit_code) return *state.cleanup_exit_code;
            if (state.exit_request) {
                state.log.add("app: cleanup");
                state.tray.reset();
                return *state.exit_request;
            }
        }
        return RecordingPlatform::idle_exit_code;
    }

private:
    void first_event() {
        auto& state = platform_.state;
        // Creating the main window is the one failable step before setup. Its failure panics, and
        // run() turns that into 101.
        if (auto created = state.record("app: create_window main"); !created) {
            platform::panic("Failed to setup app: " + created.error().text);
        }
        // add_window records nothing, so "app: create_window main" is the only trace of the
        // window's creation.
        state.handle.add_window("main");
        // Assets are set up only when a context was built and carries an asset table, and always
        // before the setup handler runs.
        if (state.context && state.context->assets) {
            state.log.add("app: setup_assets");
            state.context->assets->setup_assets(state.handle);
        }
        // Without a setup handler the first event ends here, after the window and the assets.
        if (!state.setup) return;
        state.log.add("app: setup");
        if (auto status = state.setup(state.handle); !status) {
            platform::panic("Failed to setup app: error encountered during setup hook: " + status.error().text);
        }
    }

    RecordingPlatform& platform_;
};

class RecordingBuilder final : public platform::AppBuilder {
public:
    explicit RecordingBuilder(RecordingPlatform& platform) : platform_(platform) {}

    void set_command_handler(platform::CommandHandler handler) override {
        platform_.state.log.add("builder: set_command_handler");
        platform_.state.command_handler = std::move(handler);
    }
    void add_service(std::unique_ptr<platform::Service> service) override {
        platform_.state.log.add("builder: add_service " + std::string(service->name()));
        // Only recording services are taken, because service() and press_hot_key work on that
        // type. Ownership moves from the unique_ptr to the state's shared list only after the cast
        // succeeds.
        auto* recording = dynamic_cast<RecordingService*>(service.get());
        if (recording == nullptr) platform::panic("the recording builder takes recording services only");
        service.release();
        platform_.state.services.emplace_back(recording);
    }
    void set_setup(platform::SetupHandler handler) override {
        platform_.state.log.add("builder: set_setup");
        platform_.state.setup = std::move(handler);
    }
    void add_window_event_handler(platform::WindowEventHandler handler) override {
        platform_.state.log.add("builder: add_window_event_handler");
        platform_.state.window_event_handlers.push_back(std::move(handler));
    }
    Result<std::unique_ptr<platform::App>> build(context::AppContext context) override {
        auto& state = platform_.state;
        // A failing build keeps no context and sets up no service.
        if (auto status = state.record("builder: build"); !status) return std::unexpected(status.error());
        state.context = std::make_unique<context::AppContext>(std::move(context));
        // Services are set up in the order added, and the first failure ends the build with its
        // error. The context stays set even then.
        for (const auto& service : state.services) {
            if (auto status = service->setup(state.handle); !status) return std::unexpected(status.error());
        }
        return std::make_unique<RecordingApp>(platform_);
    }

private:
    RecordingPlatform& platform_;
};

}  // namespace

std::unique_ptr<platform::AppBuilder> RecordingPlatform::create_builder() {
    state.log.add("platform: create_builder");
    return std::make_unique<RecordingBuilder>(*this);
}

std::unique_ptr<platform::Service> RecordingPlatform::create_notification_service() {
    state.log.add("platform: create_notification_service");
    return std::make_unique<RecordingService>(state, "notification");
}

std::unique_ptr<platform::Service> RecordingPlatform::create_global_shortcut_service(
    std::vector<platform::HotKey> hot_keys, platform::HotKeyHandler handler) {
    std::string keys;
    // Keys are joined with single spaces, so two keys log as "platform:
    // create_global_shortcut_service <first> <second>".
    for (const auto& hot_key : hot_keys) keys += (keys.empty() ? "" : " ") + platform::to_string(hot_key);
    state.log.add("platform: create_global_shortcut_service " + keys);
    auto service = std::make_unique<RecordingService>(state, "global-shortcut");
    service->hot_keys = std::move(hot_keys);
    service->hot_key_handler = std::move(handler);
    return service;
}

// The first service with that name, in the order added, or null if none has it.
RecordingService* RecordingPlatform::service(std::string_view name) const {
    for (const auto& service : state.services) {
        if (service->name() == name) return service.get();
    }
    return nullptr;
}

void RecordingPlatform::press_hot_key(const platform::HotKey& hot_key, platform::HotKeyState key_state) {
    auto* shortcuts = service("global-shortcut");
    // Panics unless a hot-key service was added and carries a handler. The handler gets the key's
    // id with the requested state, pressed by default.
    if (shortcuts == nullptr || !shortcuts->hot_key_handler) {
        platform::panic("no hot-key service was added");
    }
    shortcuts->hot_key_handler(state.handle, hot_key, platform::HotKeyEvent{hot_key.id, key_state});
}

void RecordingPlatform::choose_tray_item(std::string_view id) {
    // Panics unless a tray was built with a menu handler; the chosen id is passed on unchecked.
    if (!state.tray || !state.tray->on_menu_event) platform::panic("no tray menu to choose from");
    state.tray->on_menu_event(state.handle, id);
}

void RecordingPlatform::request_close(const std::string& label) {
    auto window = state.handle.window(label);
    if (!window) return;
    // The event says the tray shows the icon only when a tray was built and a tray host is
    // present.
    platform::WindowEvent event(platform::WindowEventKind::close_requested,
                                state.tray.has_value() && state.tray_host_present);
    // All handlers run in the order added, each on the same event object.
    for (auto& handler : state.window_event_handlers) handler(*window, event);
    // An unprevented close logs the destruction and removes both the window and its web view.
    if (!event.close_prevented()) {
        state.log.add("window " + label + ": destroyed");
        state.handle.remove_window(label);
    }
}

Answer RecordingPlatform::invoke(std::string name, std::variant<platform::Json, std::vector<std::uint8_t>> arguments) {
    Answer answer;
    bool answered = false;
    platform::Invocation invocation;
    invocation.name = name;
    invocation.arguments = std::move(arguments);
    // The call comes from the main web view, so it carries null once main has been removed.
    invocation.webview = state.handle.webview("main");
    invocation.app = &state.handle;
    // The responder records the resolution flag and value and marks the call answered; a second
    // answer would overwrite the first.
    invocation.responder = platform::Responder([&](bool resolved, Json value) {
        answered = true;
        answer = Answer{resolved, std::move(value)};
    });
    // Without a command handler, every name counts as unknown.
    const bool known = state.command_handler && state.command_handler(invocation);
    // A declined name gets the same not-found rejection text the context builds, and the handler
    // must not have answered it.
    if (!known) {
        if (answered) platform::panic("a declined command was answered");
        return Answer{false, Json(context::command_not_found_text(name))};
    }
    // An accepted command must answer before its handler returns, as the snapshot commands do.
    if (!answered) platform::panic("a command was accepted but not answered");
    return answer;
}

}  // namespace brivelta::testing
