/*
 * Fills the compiled-in configuration: the product name, also passed to main_window_spec for the
 * single window, the fixed version, identifier and frontend folder, the global page API turned on,
 * and five packaging icons.
 */
#include "context/app_config.hpp"

namespace brivelta::context {

AppConfig make_app_config(std::string_view product_name) {
    AppConfig config;
    config.product_name = std::string(product_name);
    config.version = std::string(kVersionText);
    config.identifier = std::string(kIdentifier);
    config.app.windows.push_back(main_window_spec(std::string(product_name)));
    config.app.global_page_api = true;
    config.build.frontend_folder = std::string(kFrontendFolder);
    config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                           "icons/icon.ico"};
    return config;
}

}  // namespace brivelta::context
