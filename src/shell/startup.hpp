#pragma once
// The start-up sequence behind shell_main, with the two inputs that tests replace: how the
// application context is built and which hot keys are registered.

#include <functional>
#include <span>

#include "context/app_context.hpp"
#include "platform/desktop.hpp"
#include "shell/shortcuts.hpp"

namespace brivelta::shell {

using ContextBuild = std::function<context::AppContext()>;

struct StartupInputs {
    ContextBuild build_context;
    std::span<const ShortcutRoute> shortcuts = kShortcutRoutes;
};

inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;

// Runs start-up and then the event loop; returns the process's exit code: the loop's own
// code, 1 when the application cannot be built, 101 after a panic on this thread. A panic in
// the context build ends the process here with 101.
int run_startup(platform::Platform& platform, const StartupInputs& inputs);

// Parses the accelerators in the table's order; the first that does not parse is a panic.
std::vector<platform::HotKey> parse_hot_keys(std::span<const ShortcutRoute> shortcuts);

// Builds the context on a thread of its own with a large stack and waits for it without a
// time limit. A build that panicked ends the process at once with 101 (the hook has logged
// it); a thread that cannot be started is a panic.
context::AppContext build_context_on_thread(const ContextBuild& build);

}  // namespace brivelta::shell
