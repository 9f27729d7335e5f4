// The user's folders as GLib names them: the XDG user directories (music, documents, …) and
// base directories, the home folder and the folders derived from them.

#include <glib.h>

#include "platform/gtk/gtk_services.hpp"

namespace brivelta::platform::gtk {
namespace {

// An XDG directory that is not configured comes back as null from GLib and is reported as an error
// naming the folder.
Result<std::string> special(GUserDirectory which, std::string_view name) {
    const char* folder = g_get_user_special_dir(which);
    if (!folder) return fail("the " + std::string(name) + " folder is not set for this user");
    return std::string(folder);
}

std::string home() { return g_get_home_dir(); }

}  // namespace

// A nullopt means the name is unknown, which is different from a known folder that is unset. Only
// the XDG user directories can fail; the base directories and home always give a path.
std::optional<Result<std::string>> user_folder(std::string_view name) {
    if (name == "audio") return special(G_USER_DIRECTORY_MUSIC, name);
    if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP, name);
    if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS, name);
    if (name == "download") return special(G_USER_DIRECTORY_DOWNLOAD, name);
    if (name == "picture") return special(G_USER_DIRECTORY_PICTURES, name);
    if (name == "public") return special(G_USER_DIRECTORY_PUBLIC_SHARE, name);
    if (name == "template") return special(G_USER_DIRECTORY_TEMPLATES, name);
    if (name == "video") return special(G_USER_DIRECTORY_VIDEOS, name);
    if (name == "cache") return std::string(g_get_user_cache_dir());
    if (name == "config") return std::string(g_get_user_config_dir());
    // Both names map to the same GLib data directory.
    if (name == "data" || name == "local_data") return std::string(g_get_user_data_dir());
    if (name == "home") return home();
    if (name == "runtime") return std::string(g_get_user_runtime_dir());
    // Derived from the data directory; for example, a data directory of /home/u/.local/share gives
    // /home/u/.local/share/fonts.
    if (name == "font") return std::string(g_get_user_data_dir()) + "/fonts";
    // Derived from the home folder rather than from an XDG variable.
    if (name == "executable") return home() + "/.local/bin";
    return std::nullopt;
}

}  // namespace brivelta::platform::gtk
