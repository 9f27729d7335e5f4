/*
 * Writes the tray image as a PNG into a fresh private folder and removes both again when the
 * object goes. write() first makes the folder with mkdtemp under a base chosen by
 * tray_icon_base_folder(), then builds the object, then has save_png check the pixel buffer and
 * encode it through GdkPixbuf. Because the object exists before the save, a failed save still
 * deletes the new folder through the destructor.
 */
#include "platform/gtk/tray_icon_file.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace brivelta::platform::gtk {
namespace {

// lstat does not follow links, so a symlink fails the S_ISDIR test even if it points to a folder.
// Mode 0700 passes; 0750 or 0701 fails because of the group or other bits.
bool private_folder_of_this_user(const char* path) {
    struct stat info {};
    if (path == nullptr || *path == '\0' || lstat(path, &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

Status save_png(const Image& image, const std::filesystem::path& file) {
    // Computed in 64 bits, so the product cannot wrap: a 16x16 image needs exactly 1024 bytes.
    const std::uint64_t expected = std::uint64_t{image.width} * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096 ||
        image.rgba.size() != expected) {
        return fail("the tray icon image is not " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    " RGBA pixels");
    }
    // The 4096 bound keeps the row stride within int: at most 4096 * 4 = 16384. The pixbuf only
    // borrows the pixels, so it is dropped before this function returns.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                 static_cast<int>(image.height), static_cast<int>(image.width * 4), nullptr, nullptr);
    if (!pixbuf) return fail("cannot convert the tray icon image");
    GError* error = nullptr;
    const gboolean saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        std::string text =
            "cannot write the tray icon " + file.string() + ": " + (error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return fail(std::move(text));
    }
    return {};
}

}  // namespace

// The runtime folder is used only when it passes the ownership and permission test; an unset,
// empty or shared value falls back to GLib's temporary folder.
std::filesystem::path tray_icon_base_folder() {
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (private_folder_of_this_user(runtime)) return runtime;
    return g_get_tmp_dir();
}

Result<std::unique_ptr<TrayIconFile>> TrayIconFile::write(const Image& image, const std::filesystem::path& base,
                                                          std::string name) {
    // mkdtemp replaces the trailing six X characters in place, so it needs this writable,
    // NUL-terminated copy. It creates the folder with mode 0700.
    std::string pattern = (base / "brivelta-tray-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return fail("cannot create a folder for the tray icon in " + base.string() + ": " + std::strerror(errno));
    }
    std::filesystem::path folder(buffer.data());
    std::filesystem::path file = folder / (name + ".png");
    std::unique_ptr<TrayIconFile> written(new TrayIconFile(folder, file, std::move(name)));
    if (auto status = save_png(image, file); !status) return std::unexpected(status.error());
    return written;
}

// The file goes first because remove() deletes a folder only when it is empty. Errors are ignored,
// so a file that was never written is no problem.
TrayIconFile::~TrayIconFile() {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    std::filesystem::remove(folder_, ignored);
}

}  // namespace brivelta::platform::gtk
