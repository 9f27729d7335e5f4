/*
 * Compiling refuses any text holding a wildcard character, so a compiled pattern is only its
 * literal label; the main window's pattern is compiled from kMainWindowLabel.
 */
#include "context/label_pattern.hpp"

#include "context/window_spec.hpp"

namespace brivelta::context {

Result<LabelPattern> LabelPattern::compile(std::string_view text) {
    static constexpr std::string_view kWildcards = "*?[]{}!\\";
    if (auto at = text.find_first_of(kWildcards); at != std::string_view::npos) {
        return fail("label pattern \"" + std::string(text) + "\": wildcard '" + text[at] +
                    "' is not supported, only literal labels");
    }
    return LabelPattern(std::string(text));
}

Result<LabelPattern> main_window_pattern() { return LabelPattern::compile(kMainWindowLabel); }

}  // namespace brivelta::context
