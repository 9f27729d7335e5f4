#pragma once
// One window definition. Members carry the configuration keys' names; each default member
// value is what an option takes when a definition leaves it out, and the program's values are
// set by main_window_spec().

#include <optional>
#include <string>
#include <string_view>

namespace brivelta::context {

inline constexpr std::string_view kMainWindowLabel = "main";

// Title of a window whose definition names none.
inline constexpr std::string_view kDefaultWindowTitle = "Brivelta";

// Where a web view starts: a path among the embedded assets, served from the local origin, or
// an absolute address.
struct WindowPage {
    enum class Kind { asset, address };
    Kind kind = Kind::asset;
    std::string text = "index.html";

    friend bool operator==(const WindowPage&, const WindowPage&) = default;
};

struct WindowSpec {
    std::string label = std::string(kMainWindowLabel);
    bool create = true;
    WindowPage url;
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    std::optional<double> x;  // takes effect only together with y
    std::optional<double> y;
    double width = 800;  // logical pixels of the content area
    double height = 600;
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = std::string(kDefaultWindowTitle);
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool alwaysOnTop = false;
    bool skipTaskbar = false;
    bool shadow = true;
    bool incognito = false;
    bool zoomHotkeysEnabled = false;
    bool useHttpsScheme = false;
    std::optional<bool> devtools;
    std::optional<std::string> dataDirectory;
};

// The program's only window, "main", titled with the product name.
WindowSpec main_window_spec(std::string title);

}  // namespace brivelta::context
