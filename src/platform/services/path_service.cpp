// The path service: path arithmetic for pages and the standard base folders of this user:
// the program's own folders as the operating system names them, the others as the desktop
// names them.

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "context/app_context.hpp"
#include "platform/command_arguments.hpp"
#include "platform/os/os.hpp"
#include "platform/services/builtin_services.hpp"
#include "platform/services/path_text.hpp"
#include "platform/services/table_service.hpp"

namespace brivelta::platform::services {
namespace {

// Joins with std::filesystem's path operator, so the separator is the platform's preferred one; an
// error from the operating system's folder lookup is passed on unchanged.
Result<std::string> with_identifier(Result<std::filesystem::path> base, const std::string& identifier) {
    if (!base) return std::unexpected(base.error());
    return (*base / identifier).string();
}

// The folders the program knows itself, by the operating system and the identifier, then the
// desktop's own.
Result<std::string> base_folder(std::string_view directory, const std::string& identifier,
                                const UserFolderLookup& user_folder) {
    // Names are checked in this order, so the desktop's lookup is never asked for temp, resource
    // or any of the app_ names; it is asked for "config" only inside app_config.
    if (directory == "temp") return os::temp_dir().string();
    if (directory == "resource") {
        // resource is the folder that holds the running executable; failing to find the executable
        // is the answer.
        auto self = os::executable_path();
        if (!self) return std::unexpected(self.error());
        return self->parent_path().string();
    }
    if (directory == "app_config") {
        // The lookup answers nothing when the desktop has no such folder; otherwise it answers a
        // result that may itself be an error, which the next line passes on unchanged.
        auto config = user_folder("config");
        if (!config) return fail("the config folder is not known on this desktop");
        if (!*config) return *config;
        // Joined with a plain "/" rather than std::filesystem, unlike the app_ folders below.
        return **config + "/" + identifier;
    }
    if (directory == "app_data") return with_identifier(os::roaming_data_dir(), identifier);
    if (directory == "app_local_data") return with_identifier(os::local_data_dir(), identifier);
    if (directory == "app_cache") return with_identifier(os::cache_dir(), identifier);
    if (directory == "app_log") {
        // app_log is a logs folder inside app_local_data: with identifier "x" it is LOCAL/x/logs.
        auto data = with_identifier(os::local_data_dir(), identifier);
        if (!data) return data;
        return *data + "/logs";
    }
    // Any other word goes to the desktop's lookup, and an inner error of that lookup comes back as
    // it is.
    if (auto folder = user_folder(directory)) return *folder;
    return fail("unknown base directory `" + std::string(directory) + "`");
}

std::string working_folder() {
    std::error_code error;
    // The non-throwing overload; when the current folder cannot be read, resolve builds on "/".
    const auto here = std::filesystem::current_path(error);
    return error ? std::string("/") : here.string();
}

// A command that reads the argument "path" and answers what text_of makes of it.
template <class TextOf>
TableService::Command on_path(TextOf text_of) {
    // The callable is copied into the command; when the arguments yield no "path" text, the
    // argument reader's error is the answer.
    return [text_of](const ServiceCall& call) -> Result<Json> {
        auto path = CommandArguments(call).text("path");
        if (!path) return std::unexpected(path.error());
        return text_of(*path);
    };
}

}  // namespace

std::unique_ptr<Service> create_path_service(AppHandle& app, UserFolderLookup user_folder) {
    using Args = const ServiceCall&;
    std::map<std::string, TableService::Command, std::less<>> commands{
        {"basename",
         [](Args call) -> Result<Json> {
             const CommandArguments arguments(call);
             auto path = arguments.text("path");
             if (!path) return std::unexpected(path.error());
             // ext is optional; when absent it is "", which leaves the last component whole.
             return path_text::basename(*path, arguments.text_if_present("ext").value_or(""));
         }},
        {"dirname", on_path([](const std::string& path) { return Json(path_text::dirname(path)); })},
        {"extname", on_path([](const std::string& path) { return Json(path_text::extname(path)); })},
        {"is_absolute", on_path([](const std::string& path) { return Json(path_text::is_absolute(path)); })},
        {"normalize", on_path([](const std::string& path) { return Json(path_text::normalize(path)); })},
        {"join",
         [](Args call) -> Result<Json> {
             auto parts = CommandArguments(call).text_list("paths");
             if (!parts) return std::unexpected(parts.error());
             // An empty list joins to ".".
             return path_text::join(*parts);
         }},
        {"resolve",
         [](Args call) -> Result<Json> {
             auto parts = CommandArguments(call).text_list("paths");
             if (!parts) return std::unexpected(parts.error());
             // The working folder is read on every call, so a change of the current folder shows
             // in later answers.
             return path_text::resolve(*parts, working_folder());
         }},
        {"resolve_directory",
         [&app, user_folder = std::move(user_folder)](Args call) -> Result<Json> {
             const CommandArguments arguments(call);
             auto directory = arguments.text("directory");
             if (!directory) return std::unexpected(directory.error());
             // The identifier is read from the application's configuration on each call.
             auto base = base_folder(*directory, app.context().config.identifier, user_folder);
             if (!base) return std::unexpected(base.error());
             const auto relative = arguments.text_if_present("path");
             // With no path, or an empty one, the base is answered as it came, without
             // normalizing.
             if (!relative || relative->empty()) return *base;
             const std::vector<std::string> parts{*base, *relative};
             // join normalizes: base "/d/app" with path "../x" gives "/d/x", and an absolute "/y"
             // is appended rather than restarting, giving "/d/app/y".
             return path_text::join(parts);
         }},
    };
    // Registered under the family word "path"; TableService's setup does nothing.
    return std::make_unique<TableService>("path", std::move(commands));
}

}  // namespace brivelta::platform::services
