// Only shell_main lives here: a test of the entry point puts its own in its place.
#include "shell/shell_main.hpp"

#include "context/embedded_assets.hpp"
#include "shell/startup.hpp"

namespace brivelta::shell {

int shell_main(platform::Platform& platform, std::source_location context_site) {
    StartupInputs inputs;
    inputs.build_context = [context_site] {
        return context::build_app_context(context::embedded_asset_table(), context_site);
    };
    return run_startup(platform, inputs);
}

}  // namespace brivelta::shell
