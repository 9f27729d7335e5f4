#pragma once
// The configuration record compiled into the program. Fields the program does not set stay
// empty, absent or off; the packaging step's per-platform defaults are not carried, since
// nothing at run time reads them.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/product_identity.hpp"
#include "context/window_spec.hpp"

namespace brivelta::context {

inline constexpr std::string_view kFrontendFolder = "../ui";

// How pages reach the command bridge: directly, with no isolation frame in between.
enum class PageIsolation { direct };

struct SecuritySettings {
    std::optional<std::string> csp;  // absent: no policy header and no hash lists
    bool freeze_prototype = false;
    std::optional<std::map<std::string, std::string>> headers;  // extra response headers
    PageIsolation isolation = PageIsolation::direct;
};

// A tray icon that the configuration itself describes (the program describes none and builds
// its tray in the setup step instead).
struct TraySettings {
    std::string icon_path;
};

struct AppSettings {
    std::vector<WindowSpec> windows;
    SecuritySettings security;
    std::optional<TraySettings> tray;
    bool global_page_api = false;  // pages receive __SHELL__
};

struct BuildSettings {
    std::string frontend_folder;  // a folder: pages come from the local origin
    std::optional<std::string> dev_address;
};

struct BundleSettings {
    std::vector<std::string> icons;  // packaging icon files, relative paths
};

struct AppConfig {
    std::optional<std::string> product_name;
    std::optional<std::string> version;
    std::string identifier;
    AppSettings app;
    BuildSettings build;
    BundleSettings bundle;
    // Settings handed to each service by its registered name; none here, so every service
    // starts with its own defaults.
    std::map<std::string, nlohmann::json> plugins;
};

// The program's configuration, with its product name given explicitly so that a test can see
// that the name reaches every place that carries it.
AppConfig make_app_config(std::string_view product_name = kProductName);

}  // namespace brivelta::context
