#include "shell/startup.hpp"

#include "log/log.hpp"
#include "platform/log_sink.hpp"
#include "platform/panic.hpp"
#include "shell/tray.hpp"
#include "snapshot/snapshot_commands.hpp"

namespace brivelta::shell {
namespace {

int start_and_run(platform::Platform& platform, const StartupInputs& inputs) {
    // The hook comes first so that it covers every later failure, on any thread.
    platform::set_panic_hook(log::panic_hook);
    platform::set_log_writer(log::append_log_line);
    log::append_log_line("запуск");

    auto builder = platform.create_builder();
    builder->set_command_handler(snapshot::dispatch_command);
    builder->add_service(platform.create_notification_service());
    builder->add_service(platform.create_global_shortcut_service(parse_hot_keys(inputs.shortcuts), on_global_shortcut));
    builder->set_setup(setup_tray);
    builder->add_window_event_handler(on_window_event);

    auto context = build_context_on_thread(inputs.build_context);

    auto app = builder->build(std::move(context));
    if (!app) {
        // Nothing is shown yet: the log line is all the user gets.
        log::append_log_line("FATAL: не удалось запустить приложение: " + app.error().text);
        return 1;
    }
    return (*app)->run();
}

}  // namespace

int run_startup(platform::Platform& platform, const StartupInputs& inputs) {
    int code = 101;
    if (platform::catch_panic([&] { code = start_and_run(platform, inputs); })) return 101;
    return code;
}

}  // namespace brivelta::shell
