// The path service: path arithmetic for pages and the standard base folders of this user,
// resolved through the XDG folders (the same ones the program's own files use).

#include <glib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/gtk/builtin_services.hpp"
#include "platform/gtk/gtk_app.hpp"
#include "platform/gtk/path_text.hpp"
#include "platform/gtk/table_service.hpp"
#include "platform/os.hpp"

namespace brivelta::platform::gtk {
namespace {

// Returns the array under name only if every item is a string. The loop stops at the first
// non-string, and the size check then catches it: ["a", 1] collects one text against two items and
// fails. An empty array gives an empty list. A missing key, a non-array value or non-object
// arguments give the same error.
Result<std::vector<std::string>> text_list(const Json& arguments, std::string_view name) {
    if (arguments.is_object()) {
        const auto found = arguments.find(name);
        if (found != arguments.end() && found->is_array()) {
            std::vector<std::string> texts;
            for (const Json& item : *found) {
                if (!item.is_string()) break;
                texts.push_back(item.get<std::string>());
            }
            if (texts.size() == found->size()) return texts;
        }
    }
    return fail("invalid argument `" + std::string(name) + "`: expected a list of texts");
}

// A missing key, a non-string value or non-object arguments all come back as nullopt. Callers
// therefore treat a wrongly typed optional argument as absent, not as an error.
std::optional<std::string> optional_text(const Json& arguments, std::string_view name) {
    if (!arguments.is_object()) return std::nullopt;
    const auto found = arguments.find(name);
    if (found == arguments.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// GLib gives null when this user has no such folder configured. That becomes an error naming the
// key the page asked for, such as "music" being unset for "audio".
Result<std::string> special(GUserDirectory which, std::string_view name) {
    const char* folder = g_get_user_special_dir(which);
    if (!folder) return fail("the " + std::string(name) + " folder is not set for this user");
    return std::string(folder);
}

std::string home() { return g_get_home_dir(); }

// Follows the /proc/self/exe link to the running binary and keeps its parent, so /opt/app/bin/prog
// gives /opt/app/bin. A failed read, as where /proc is not mounted, becomes an error.
Result<std::string> executable_folder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail("cannot find the program's folder: " + error.message());
    return self.parent_path().string();
}

// An error from the base folder passes through unchanged; otherwise the identifier is appended as
// one more path component.
Result<std::string> with_identifier(Result<std::filesystem::path> base, const std::string& identifier) {
    if (!base) return std::unexpected(base.error());
    return (*base / identifier).string();
}

// Maps a base-directory key to a folder. Only the XDG user folders, "resource" and the os-helper
// keys can fail; the other GLib-backed keys always yield a path. "data" and "local_data" give the
// same folder. "app_config" is built from GLib's config folder, while the other app_ keys come
// from the os helpers. With identifier "demo", "app_log" gives the local data folder plus
// /demo/logs.
Result<std::string> base_folder(std::string_view directory, const std::string& identifier) {
    if (directory == "audio") return special(G_USER_DIRECTORY_MUSIC, directory);
    if (directory == "desktop") return special(G_USER_DIRECTORY_DESKTOP, directory);
    if (directory == "document") return special(G_USER_DIRECTORY_DOCUMENTS, directory);
    if (directory == "download") return special(G_USER_DIRECTORY_DOWNLOAD, directory);
    if (directory == "picture") return special(G_USER_DIRECTORY_PICTURES, directory);
    if (directory == "public") return special(G_USER_DIRECTORY_PUBLIC_SHARE, directory);
    if (directory == "template") return special(G_USER_DIRECTORY_TEMPLATES, directory);
    if (directory == "video") return special(G_USER_DIRECTORY_VIDEOS, directory);
    if (directory == "cache") return std::string(g_get_user_cache_dir());
    if (directory == "config") return std::string(g_get_user_config_dir());
    if (directory == "data" || directory == "local_data") return std::string(g_get_user_data_dir());
    if (directory == "home") return home();
    if (directory == "runtime") return std::string(g_get_user_runtime_dir());
    if (directory == "temp") return os::temp_dir().string();
    if (directory == "font") return std::string(g_get_user_data_dir()) + "/fonts";
    if (directory == "executable") return home() + "/.local/bin";
    if (directory == "resource") return executable_folder();
    if (directory == "app_config") return std::string(g_get_user_config_dir()) + "/" + identifier;
    if (directory == "app_data") return with_identifier(os::roaming_data_dir(), identifier);
    if (directory == "app_local_data") return with_identifier(os::local_data_dir(), identifier);
    if (directory == "app_cache") return with_identifier(os::cache_dir(), identifier);
    if (directory == "app_log") {
        auto data = with_identifier(os::local_data_dir(), identifier);
        // The error from the local data folder is returned as it is, without the logs suffix.
        if (!data) return data;
        return *data + "/logs";
    }
    return fail("unknown base directory `" + std::string(directory) + "`");
}

// Falls back to "/" when the current folder cannot be read, so resolve still has an absolute base
// to work from.
std::string working_folder() {
    std::error_code error;
    const auto here = std::filesystem::current_path(error);
    return error ? std::string("/") : here.string();
}

// A command that reads the argument "path" and answers what text_of makes of it.
template <class TextOf>
TableService::Command on_path(TextOf text_of) {
    // A missing or non-text "path" is answered with text_argument's error before text_of runs.
    return [text_of](const ServiceCall& call) -> Result<Json> {
        auto path = text_argument(call.arguments, "path");
        if (!path) return std::unexpected(path.error());
        return text_of(*path);
    };
}

}  // namespace

// app is captured by reference in resolve_directory, so this service must not outlive it. The
// identifier is read at each call. std::less<> lets the map be searched with a string_view without
// building a std::string.
std::unique_ptr<Service> create_path_service(GtkApp& app) {
    using Args = const ServiceCall&;
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"basename",
         [](Args call) -> Result<Json> {
             auto path = text_argument(call.arguments, "path");
             if (!path) return std::unexpected(path.error());
             // A missing or non-text "ext" is passed on as an empty text.
             return path_text::basename(*path, optional_text(call.arguments, "ext").value_or(""));
         }},
        {"dirname", on_path([](const std::string& path) { return Json(path_text::dirname(path)); })},
        {"extname", on_path([](const std::string& path) { return Json(path_text::extname(path)); })},
        {"is_absolute", on_path([](const std::string& path) { return Json(path_text::is_absolute(path)); })},
        {"normalize", on_path([](const std::string& path) { return Json(path_text::normalize(path)); })},
        {"join",
         [](Args call) -> Result<Json> {
             auto parts = text_list(call.arguments, "paths");
             if (!parts) return std::unexpected(parts.error());
             return path_text::join(*parts);
         }},
        {"resolve",
         [](Args call) -> Result<Json> {
             auto parts = text_list(call.arguments, "paths");
             if (!parts) return std::unexpected(parts.error());
             // Relative parts are resolved against the process's current folder as it is at the
             // time of the call.
             return path_text::resolve(*parts, working_folder());
         }},
        {"resolve_directory",
         [&app](Args call) -> Result<Json> {
             auto directory = text_argument(call.arguments, "directory");
             if (!directory) return std::unexpected(directory.error());
             auto base = base_folder(*directory, app.context().config.identifier);
             if (!base) return std::unexpected(base.error());
             const auto relative = optional_text(call.arguments, "path");
             // With no "path", or an empty one, the base folder is answered unjoined, so
             // {"directory": "home"} gives the home folder itself.
             if (!relative || relative->empty()) return *base;
             const std::vector<std::string> parts{*base, *relative};
             return path_text::join(parts);
         }},
    };
    // The commands are exposed under the service name "path".
    return std::make_unique<TableService>("path", std::move(commands));
}

}  // namespace brivelta::platform::gtk
