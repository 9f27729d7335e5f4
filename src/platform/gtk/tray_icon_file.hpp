#pragma once
// The tray icon's image as a PNG file in a private folder of its own (0700), since the
// indicator takes an icon by file, not by pixels. The folder and file go with the object.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop.hpp"

namespace brivelta::platform::gtk {

class TrayIconFile {
public:
    // Writes the image as "<name>.png" into a fresh folder under base (made with mkdtemp, so
    // nobody else can own or pre-create it).
    static Result<std::unique_ptr<TrayIconFile>> write(const Image& image, const std::filesystem::path& base,
                                                       std::string name);
    ~TrayIconFile();
    TrayIconFile(const TrayIconFile&) = delete;
    TrayIconFile& operator=(const TrayIconFile&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& file() const { return file_; }
    // The icon name the indicator looks up in the folder (the file name without ".png").
    const std::string& icon_name() const { return name_; }

private:
    TrayIconFile(std::filesystem::path folder, std::filesystem::path file, std::string name)
        : folder_(std::move(folder)), file_(std::move(file)), name_(std::move(name)) {}

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::string name_;
};

// Where the folder goes: $XDG_RUNTIME_DIR when it is a folder of this user that nobody else
// may enter, else the temporary folder.
std::filesystem::path tray_icon_base_folder();

}  // namespace brivelta::platform::gtk
