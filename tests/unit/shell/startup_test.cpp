/*
 * Tests shell::run_startup against a RecordingPlatform that records each platform, builder,
 * service, app and handle call as a text line, so a test can compare the exact call order, the log
 * file and the exit code. The fixture's build_context hook records the thread it runs on, that
 * thread's stack size and the log file as it stands at that moment, then builds the real app
 * context. Callbacks queued in platform.events drive the running app with tray choices, close
 * requests, hot keys and command calls until a quit ends it. Failures are injected through
 * state.failing, held hot keys, a broken shortcut table or a panicking context build, and each is
 * checked against its exit code and log lines.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "platform/keys.hpp"
#include "shell/startup.hpp"
#include "support/recording_platform.hpp"
#include "support/test_folder.hpp"

namespace brivelta {
namespace {

using platform::Json;
using testing::log_messages;

// A prefix match only, with no trimming; the panic checks use it to match the fixed start of a
// message whose location part varies.
bool starts_with(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }

// Each test gets a fresh folder, platform and inputs. The default shortcut table in StartupInputs
// stays in place unless a test replaces it.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        platform.state.app_data_dir = folder.path() / "data";
        // The lambda captures this and writes into the fixture's fields from whatever thread
        // run_startup builds the context on.
        inputs.build_context = [this] {
            platform.state.log.add("context: build");
            context_thread = std::this_thread::get_id();
            // Reading the log while the build runs lets the first test show that only the first
            // start-up line exists before the context is built.
            log_during_context_build = log_messages(folder.log_file());
            pthread_attr_t attributes;
            // If pthread_getattr_np fails, context_stack_bytes stays 0 and the stack-size
            // expectation fails.
            if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
                ::pthread_attr_getstacksize(&attributes, &context_stack_bytes);
                ::pthread_attr_destroy(&attributes);
            }
            // Here the call site is this lambda. The panic test instead passes a captured site so
            // it can compute the location it expects in the message.
            return context::build_app_context(context::embedded_asset_table(), std::source_location::current());
        };
    }

    int run() { return shell::run_startup(platform, inputs); }

    testing::TestFolder folder;
    testing::RecordingPlatform platform;
    shell::StartupInputs inputs;
    // Stays a default-constructed id, which matches no thread, if the build never runs.
    std::thread::id context_thread;
    std::size_t context_stack_bytes = 0;
    std::vector<std::string> log_during_context_build;
};

// The expected list fixes the order: services are added before the setup hook, the context is
// built after the builder is configured but before builder build, and hot keys are registered
// during service setup before the app runs. The tray is built inside app setup, and quit leads to
// request_exit 0 followed by cleanup.
TEST_F(Startup, RunsItsStepsInOrderAndQuitEndsWithZero) {
    // The only scripted event is quit, so the loop ends right after setup.
    platform.events.push_back([](testing::RecordingPlatform& p) { p.choose_tray_item("quit"); });
    EXPECT_EQ(run(), 0);

    const std::vector<std::string> expected = {
        "platform: create_builder",
        "builder: set_command_handler",
        "platform: create_notification_service",
        "builder: add_service notification",
        "platform: create_global_shortcut_service Control+KeyN Control+KeyF Control+Digit1 Control+Digit2 "
        "Control+KeyT",
        "builder: add_service global-shortcut",
        "builder: set_setup",
        "builder: add_window_event_handler",
        "context: build",
        "builder: build",
        "service notification: setup",
        "service global-shortcut: setup",
        "service global-shortcut: register Control+KeyN",
        "service global-shortcut: register Control+KeyF",
        "service global-shortcut: register Control+Digit1",
        "service global-shortcut: register Control+Digit2",
        "service global-shortcut: register Control+KeyT",
        "app: run",
        "app: create_window main",
        "app: setup_assets",
        "app: setup",
        "handle: create_menu_item open Открыть Бривельта enabled",
        "handle: create_menu_item quit Выйти enabled",
        "handle: create_menu",
        "menu: append open",
        "menu: append quit",
        "handle: build_tray",
        "handle: request_exit 0",
        "app: cleanup",
    };
    EXPECT_EQ(platform.state.log.calls(), expected);
    EXPECT_EQ(log_messages(folder.log_file()), (std::vector<std::string>{"запуск", "окно и трей созданы"}));
    EXPECT_EQ(log_during_context_build, (std::vector<std::string>{"запуск"}));
    // The context is built on a thread other than the caller's, with at least
    // kContextThreadStackBytes of stack.
    EXPECT_NE(context_thread, std::this_thread::get_id());
    EXPECT_GE(context_stack_bytes, shell::kContextThreadStackBytes);
    EXPECT_TRUE(platform.state.context);
}

// One run covers four handlers. A close request hides main. The Control+Digit2 hot key shows and
// focuses main and evaluates a navigation script. load_snapshot resolves to null because nothing
// was saved. An unknown command is rejected with a not-found text.
TEST_F(Startup, RegistersTheProgramsOwnHandlers) {
    std::vector<testing::Answer> answers;
    platform.events = {
        [](testing::RecordingPlatform& p) { p.request_close("main"); },
        [](testing::RecordingPlatform& p) {
            // CmdOrCtrl+2 parses to the Control+Digit2 accelerator registered during start-up.
            const auto hot_key = platform::parse_accelerator("CmdOrCtrl+2");
            p.press_hot_key(*hot_key);
        },
        [&](testing::RecordingPlatform& p) {
            // answers is captured by reference; the events run inside run(), so the vector is
            // still alive when they fire.
            answers.push_back(p.invoke("load_snapshot", Json::object()));
            answers.push_back(p.invoke("nope", Json::object()));
        },
        [](testing::RecordingPlatform& p) { p.choose_tray_item("quit"); },
    };
    EXPECT_EQ(run(), 0);

    // Filtering to main-window calls ignores the rest of the log. The hide comes from the close
    // request; show and set_focus come from the hot key.
    const auto window_calls = platform.state.log.starting_with("window main:");
    EXPECT_EQ(window_calls,
              (std::vector<std::string>{"window main: hide", "window main: show", "window main: set_focus"}));
    EXPECT_TRUE(
        platform.state.log.contains("webview main: eval window.tessaroNavigate && window.tessaroNavigate('/cash')"));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].resolved);
    EXPECT_TRUE(answers[0].value.is_null());
    EXPECT_EQ(answers[1].value, "Command nope not found");
}

// A held hot key fails global-shortcut service setup during builder build. The result is exit code
// 1 and a FATAL line that carries the nested error text; the app never runs and no window is
// created.
TEST_F(Startup, AHotKeyHeldElsewhereFailsTheBuildWithExitCodeOneAndNoWindow) {
    platform.state.held_hot_keys = {"Control+Digit1"};
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(log_messages(folder.log_file()),
              (std::vector<std::string>{"запуск",
                                        "FATAL: не удалось запустить приложение: failed to initialize plugin "
                                        "`global-shortcut`: HotKey already registered: Control+Digit1"}));
    EXPECT_FALSE(platform.state.log.contains("app: run"));
    EXPECT_TRUE(platform.state.windows.empty());
}

// The first route parses and the second does not. The run ends in a panic with code 101 before any
// shortcut service is created or the context is built, so every accelerator is parsed before
// anything else happens.
TEST_F(Startup, AnAcceleratorThatDoesNotParseIsAPanicBeforeAnythingIsBuilt) {
    // static gives the table static storage duration, so it outlives this statement's scope for
    // the whole run.
    static constexpr shell::ShortcutRoute broken[] = {{"CmdOrCtrl+N", "/a"}, {"CmdOrCtrl+Foo", "/b"}};
    inputs.shortcuts = broken;
    EXPECT_EQ(run(), 101);
    const auto log = log_messages(folder.log_file());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "запуск");
    EXPECT_TRUE(starts_with(log[1], "PANIC: panicked at ")) << log[1];
    // The panic text puts the location, a colon and a newline first, then the registration prefix
    // and the parse error that names the bad token.
    EXPECT_NE(log[1].find(":\nрегистрация горячих клавиш: "), std::string::npos) << log[1];
    EXPECT_NE(log[1].find("Foo"), std::string::npos) << log[1];
    EXPECT_FALSE(platform.state.log.contains("context: build"));
    EXPECT_TRUE(platform.state.log.starting_with("platform: create_global_shortcut_service").empty());
}

// A failing create_window is reported directly as a setup failure, while a failing build_tray is
// wrapped as a setup-hook error. Both end in 101, and the tray log line is never written.
TEST_F(Startup, AFailureAtTheFirstEventIsAPanicWithoutTheTrayLine) {
    struct Case {
        std::string failing;
        std::string message;
    };
    const Case cases[] = {
        {"app: create_window main", "Failed to setup app: app: create_window main failed"},
        {"handle: build_tray", "Failed to setup app: error encountered during setup hook: handle: build_tray failed"},
    };
    for (const auto& c : cases) {
        // All cases share the fixture's log file, so removing it first leaves each case exactly
        // its own two lines.
        std::filesystem::remove(folder.log_file());
        // A fresh platform per case keeps the failing set and call log of one case from leaking
        // into the next.
        testing::RecordingPlatform fresh;
        fresh.state.failing = {c.failing};
        EXPECT_EQ(shell::run_startup(fresh, inputs), 101) << c.failing;
        const auto log = log_messages(folder.log_file());
        ASSERT_EQ(log.size(), 2u) << c.failing;
        EXPECT_EQ(log[0], "запуск");
        EXPECT_TRUE(starts_with(log[1], "PANIC: panicked at ")) << log[1];
        EXPECT_TRUE(log[1].ends_with(":\n" + c.message)) << log[1];
    }
}

// The context build panics, so the run happens in a forked child. The child exits with 101 and
// writes a PANIC line but no FATAL line. The mirrored call file shows the builder was fully
// configured but never built.
TEST_F(Startup, APanickingContextBuildEndsTheProcessWith101AndNoFatalLine) {
    const auto site = std::source_location::current();
    inputs.build_context = [site] {
        context::ContextInputs broken;
        // These otherwise default inputs are what this test relies on to make the build panic.
        broken.version_text = "0.1";
        return context::build_app_context_from(broken, context::embedded_asset_table(), site);
    };
    // The child's call log exists only in the child process; mirroring it to a file lets the
    // parent read it after the child exits.
    platform.state.log.mirror_file = folder.path() / "calls";
    const auto child = testing::run_in_child([&] { return run(); });

    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exit_code, 101);
    EXPECT_NE(child.standard_error.find("panicked while it was being created"), std::string::npos)
        << child.standard_error;
    const auto log = log_messages(folder.log_file());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "запуск");
    // The panic names the call site that start-up handed to the build.
    const auto location =
        std::string(site.file_name()) + ":" + std::to_string(site.line()) + ":" + std::to_string(site.column()) + ":\n";
    EXPECT_TRUE(starts_with(log[1], "PANIC: panicked at " + location)) << log[1];
    // A missing file gives empty text, so the expectation for add_window_event_handler then fails.
    const auto calls = testing::read_bytes(folder.path() / "calls").value_or("");
    EXPECT_NE(calls.find("builder: add_window_event_handler"), std::string::npos);
    EXPECT_EQ(calls.find("builder: build"), std::string::npos) << calls;
}

}  // namespace
}  // namespace brivelta
