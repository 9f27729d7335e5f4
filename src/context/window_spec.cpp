/*
 * Builds the program's main window definition: label "main", the embedded "index.html" page, the
 * given title, 1280 by 860 content pixels, at least 980 by 640; other options keep defaults.
 */
#include "context/window_spec.hpp"

namespace brivelta::context {

WindowSpec main_window_spec(std::string title) {
    WindowSpec spec;
    spec.label = std::string(kMainWindowLabel);
    spec.url = WindowPage{WindowPage::Kind::asset, "index.html"};
    spec.title = std::move(title);
    spec.width = 1280;
    spec.height = 860;
    spec.minWidth = 980;
    spec.minHeight = 640;
    return spec;
}

}  // namespace brivelta::context
