#pragma once
// Patterns over window and web-view labels. Only literal labels are needed, so wildcard
// characters are refused when a pattern is compiled rather than given a meaning here.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace brivelta::context {

class LabelPattern {
public:
    static Result<LabelPattern> compile(std::string_view text);

    const std::string& text() const { return text_; }
    // The label exactly, case distinguished.
    bool matches(std::string_view label) const { return label == text_; }

private:
    explicit LabelPattern(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// The pattern "main" that every grant carries.
Result<LabelPattern> main_window_pattern();

}  // namespace brivelta::context
