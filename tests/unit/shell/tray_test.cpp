/*
 * Tests the tray and window-event handlers of the shell directly against a RecordingState handle,
 * without running start-up. setup_tray builds a two-item menu and the tray, on_tray_menu_event
 * reacts to the open and quit item ids, and on_window_event turns close requests into hide or
 * minimize. Each failing step, a missing window, a failing exit request and a missing tray host
 * are injected through the state and checked through the call log and window flags. One test
 * registers on_window_event on a full RecordingPlatform to follow a tray host that goes away and
 * comes back.
 */
#include <gtest/gtest.h>

#include <array>

#include "shell/tray.hpp"
#include "support/recording_platform.hpp"
#include "support/test_folder.hpp"

namespace brivelta {
namespace {

using testing::log_messages;

class Tray : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test has a main window registered on the handle before it runs.
        window = state.handle.add_window("main");
        // Eight bytes make a 2 by 1 image at four bytes per pixel.
        state.default_icon = platform::Image{pixels, 2, 1};
    }

    std::vector<std::string> menu_ids() const {
        std::vector<std::string> ids;
        // menu_ids assumes a tray exists and its menu is a RecordingMenu; call it only after a
        // successful setup.
        auto* menu = dynamic_cast<testing::RecordingMenu*>(state.tray->menu.get());
        for (const auto& item : menu->items) ids.push_back(item->id());
        return ids;
    }

    testing::TestFolder folder;
    testing::RecordingState state;
    std::shared_ptr<testing::RecordingWindow> window;
    std::array<std::uint8_t, 8> pixels{1, 2, 3, 4, 5, 6, 7, 8};
};

// The tray menu opens on left click and carries the default icon's exact pixels, with no tooltip
// or title. The log line is written only after the whole setup succeeds.
TEST_F(Tray, SetupBuildsTheTwoItemMenuAndIconThenLogs) {
    ASSERT_TRUE(shell::setup_tray(state.handle));
    const std::vector<std::string> expected = {
        "handle: create_menu_item open Открыть Бривельта enabled",
        "handle: create_menu_item quit Выйти enabled",
        "handle: create_menu",
        "menu: append open",
        "menu: append quit",
        "handle: build_tray",
    };
    EXPECT_EQ(state.log.calls(), expected);
    ASSERT_TRUE(state.tray);
    EXPECT_EQ(menu_ids(), (std::vector<std::string>{"open", "quit"}));
    EXPECT_TRUE(state.tray->menu_on_left_click);
    ASSERT_TRUE(state.tray->icon);
    EXPECT_EQ(state.tray->icon->width, 2u);
    EXPECT_EQ(state.tray->icon->height, 1u);
    EXPECT_TRUE(std::ranges::equal(state.tray->icon->rgba, pixels));
    EXPECT_FALSE(state.tray->tooltip);
    EXPECT_FALSE(state.tray->title);
    ASSERT_TRUE(state.tray->on_menu_event);
    EXPECT_EQ(log_messages(folder.log_file()), (std::vector<std::string>{"окно и трей созданы"}));
}

TEST_F(Tray, WithoutADefaultIconTheTrayIsBuiltWithoutOne) {
    state.default_icon.reset();
    ASSERT_TRUE(shell::setup_tray(state.handle));
    ASSERT_TRUE(state.tray);
    EXPECT_FALSE(state.tray->icon);
    EXPECT_EQ(log_messages(folder.log_file()).size(), 1u);
}

// Each iteration fails one step and leaves state.failing set to that step alone. The error text is
// the step name plus " failed", and the tray stays unset every time, so the tray is stored only by
// the final build step.
TEST_F(Tray, AnyFailingStepEndsSetupWithItsErrorAndNoLogLine) {
    for (std::string operation :
         {"handle: create_menu_item", "handle: create_menu", "menu: append", "handle: build_tray"}) {
        state.failing = {operation};
        const auto status = shell::setup_tray(state.handle);
        ASSERT_FALSE(status) << operation;
        EXPECT_EQ(status.error().text, operation + " failed");
        EXPECT_FALSE(state.tray) << operation;
    }
    EXPECT_TRUE(log_messages(folder.log_file()).empty());
}

// Unlike the hot key in start-up, open only shows and focuses the window; it evaluates no script.
TEST_F(Tray, OpenShowsAndFocusesTheHiddenWindowWithoutNavigating) {
    window->visible = false;
    shell::on_tray_menu_event(state.handle, "open");
    EXPECT_EQ(state.log.calls(), (std::vector<std::string>{"window main: show", "window main: set_focus"}));
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->focused);
}

TEST_F(Tray, OpenWithoutAMainWindowDoesNothing) {
    state.handle.remove_window("main");
    shell::on_tray_menu_event(state.handle, "open");
    EXPECT_TRUE(state.log.calls().empty());
}

TEST_F(Tray, QuitAsksTheLoopToEndWithZero) {
    shell::on_tray_menu_event(state.handle, "quit");
    EXPECT_EQ(state.log.calls(), (std::vector<std::string>{"handle: request_exit 0"}));
    EXPECT_EQ(state.exit_request, 0);
}

// When request_exit fails there is no loop to end, so the handler falls back to cleanup_and_exit
// with the same code 0.
TEST_F(Tray, QuitWithoutALoopCleansUpAndExitsAtOnce) {
    state.failing = {"handle: request_exit"};
    shell::on_tray_menu_event(state.handle, "quit");
    EXPECT_EQ(state.log.calls(), (std::vector<std::string>{"handle: request_exit 0", "handle: cleanup_and_exit 0"}));
    EXPECT_EQ(state.cleanup_exit_code, 0);
}

// Ids must match exactly. Different case, a trailing space, an empty id and unknown ids all log
// nothing and leave the window hidden.
TEST_F(Tray, OtherIdsIncludingNearMissesChangeNothing) {
    window->visible = false;
    for (std::string_view id : {"Open", "QUIT", "open ", "", "settings"}) {
        shell::on_tray_menu_event(state.handle, id);
    }
    EXPECT_TRUE(state.log.calls().empty());
    EXPECT_FALSE(window->visible);
}

TEST_F(Tray, ACloseRequestHidesTheWindowThenRefusesTheClose) {
    // The close is refused on every request, and hide is called again even when the window is
    // already hidden.
    for (int request = 0; request < 2; ++request) {  // again while already hidden
        platform::WindowEvent event(platform::WindowEventKind::close_requested);
        shell::on_window_event(*window, event);
        EXPECT_TRUE(event.close_prevented());
        EXPECT_FALSE(window->visible);
    }
    EXPECT_EQ(state.log.calls(), (std::vector<std::string>{"window main: hide", "window main: hide"}));
}

// The close is refused whether or not hiding succeeds, so a failing hide never lets the window
// close.
TEST_F(Tray, TheCloseIsRefusedEvenWhenHidingFails) {
    state.failing = {"window main: hide"};
    platform::WindowEvent event(platform::WindowEventKind::close_requested);
    shell::on_window_event(*window, event);
    EXPECT_TRUE(event.close_prevented());
}

TEST_F(Tray, WithoutATrayIconACloseRequestMinimizesInsteadAndIsRefused) {
    // Minimize is tried once in both passes. Even when it fails the close is still refused and the
    // window stays visible.
    for (bool failing_minimize : {false, true}) {
        state.log.clear();
        state.failing.clear();
        if (failing_minimize) state.failing = {"window main: minimize"};
        // The false second argument is the case with no tray to hide into.
        platform::WindowEvent event(platform::WindowEventKind::close_requested, false);
        shell::on_window_event(*window, event);
        EXPECT_TRUE(event.close_prevented());
        EXPECT_EQ(state.log.calls(), (std::vector<std::string>{"window main: minimize"}));
        EXPECT_TRUE(window->visible);
    }
}

// The handler checks for the tray host on each event: the first request, made while the host is
// absent, minimizes, and the second, made once it is back, hides.
TEST_F(Tray, CloseRequestsFollowTheTrayHostAsItLeavesAndComesBack) {
    testing::RecordingPlatform desktop;
    auto main = desktop.state.handle.add_window("main");
    desktop.state.window_event_handlers = {shell::on_window_event};
    ASSERT_TRUE(shell::setup_tray(desktop.state.handle));
    // Clearing the log after setup leaves only the close-request calls to compare.
    desktop.state.log.clear();

    desktop.state.tray_host_present = false;
    desktop.request_close("main");
    EXPECT_TRUE(main->visible);
    EXPECT_TRUE(main->minimized);
    desktop.state.tray_host_present = true;
    desktop.request_close("main");
    EXPECT_FALSE(main->visible);
    EXPECT_EQ(desktop.state.log.calls(), (std::vector<std::string>{"window main: minimize", "window main: hide"}));
}

// Only close_requested is handled; any other kind is neither prevented nor answered with a call.
TEST_F(Tray, OtherWindowEventsAreIgnored) {
    platform::WindowEvent event(platform::WindowEventKind::other);
    shell::on_window_event(*window, event);
    EXPECT_FALSE(event.close_prevented());
    EXPECT_TRUE(state.log.calls().empty());
}

}  // namespace
}  // namespace brivelta
