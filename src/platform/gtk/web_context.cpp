#include "platform/gtk/web_context.hpp"

#include <optional>
#include <string>

#include "context/app_context.hpp"
#include "platform/gtk/download_watch.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/local_scheme.hpp"
#include "platform/log_sink.hpp"
#include "platform/os/os.hpp"

namespace brivelta::platform::gtk {

Result<WebKitWebContext*> create_web_context(GtkApp& app) {
    const std::string& identifier = app.context().config.identifier;
    auto data_base = os::local_data_dir();
    if (!data_base) return std::unexpected(data_base.error());
    auto cache_base = os::cache_dir();
    if (!cache_base) return std::unexpected(cache_base.error());
    const auto profile = *data_base / identifier / "webview";
    const auto cache = *cache_base / identifier;
    std::optional<std::string> unwritable;  // the first folder that could not be made, and why
    for (const auto& folder : {profile, cache}) {
        if (auto made = os::create_directories(folder); !made) {
            unwritable = folder.string() + ": " + made.error().text;
            break;
        }
    }
    WebKitWebsiteDataManager* data = nullptr;
    if (!unwritable) {
        data = webkit_website_data_manager_new("base-data-directory", profile.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr);
    } else {
        // A home that cannot be written (read-only, full, not ours) is no reason not to start:
        // the pages work with a profile in memory, only nothing of them outlives the run.
        log_line("папка профиля веб-представления недоступна для записи (" + *unwritable +
                 "): профиль хранится в памяти до конца работы");
        data = webkit_website_data_manager_new_ephemeral();
    }
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    register_local_scheme(web_context, app);
    watch_downloads(web_context);
    return web_context;
}

}  // namespace brivelta::platform::gtk
