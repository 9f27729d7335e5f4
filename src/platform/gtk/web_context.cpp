#include "platform/gtk/web_context.hpp"

#include "context/app_context.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/local_scheme.hpp"
#include "platform/gtk/download_watch.hpp"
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
    if (auto made = os::create_directories(profile); !made) {
        return fail("cannot create the web view profile folder " + profile.string() + ": " + made.error().text);
    }
    if (auto made = os::create_directories(cache); !made) {
        return fail("cannot create the web view cache folder " + cache.string() + ": " + made.error().text);
    }
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", profile.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    register_local_scheme(web_context, app);
    watch_downloads(web_context);
    return web_context;
}

}  // namespace brivelta::platform::gtk
