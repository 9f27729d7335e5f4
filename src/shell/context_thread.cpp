/*
 * Runs the context build on a separate thread with the larger stack from kContextThreadStackBytes
 * and waits for it to finish. A successful build moves the context out; a failed one ends the
 * process.
 */
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "context/app_context.hpp"
#include "platform/os/os.hpp"
#include "platform/panic.hpp"
#include "shell/startup.hpp"

namespace brivelta::shell {

context::AppContext build_context_on_thread(const ContextBuild& build) {
    std::optional<context::AppContext> built;
    bool failed = false;
    auto thread = platform::os::spawn_thread(kContextThreadStackBytes, "app-context", [&] {
        try {
            // The hook has logged a panic on this thread before it unwinds to here.
            if (platform::catch_panic([&] { built.emplace(build()); })) failed = true;
        } catch (...) {
            // A thrown exception that is not a panic is also caught here, so nothing escapes the
            // thread.
            failed = true;
        }
    });
    if (!thread) {
        platform::panic("unable to create thread with 8MiB stack: " + context::debug_text(thread.error()));
    }
    (*thread)->join();

    if (failed || !built) {
        std::fputs("brivelta-desktop: the application context panicked while it was being created\n", stderr);
        std::fflush(stderr);
        // _Exit ends the process at once, without atexit handlers or static destructors; 101 is
        // also the code run_startup returns after a panic.
        std::_Exit(101);
    }
    return std::move(*built);
}

}  // namespace brivelta::shell
