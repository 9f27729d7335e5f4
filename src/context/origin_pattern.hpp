#pragma once
// A remote origin that a grant admits. The stored texts are plain origins ("https://host",
// "http://host:port"), the literal subset of URL patterns: any pattern syntax is refused at
// compile time. A compiled pattern admits an address whose scheme, host and port equal its
// own exactly (the default port when it names none), whatever the path, query and fragment;
// hosts are compared as the URL standard serialises them and never resolved.

#include <memory>
#include <string>
#include <string_view>

#include "context/origin.hpp"
#include "platform/result.hpp"

namespace brivelta::context {

class OriginPattern {
public:
    static Result<OriginPattern> compile(std::string_view text);

    const std::string& source_text() const { return source_text_; }
    const Origin& origin() const { return *url_pattern_; }
    bool admits(std::string_view address) const;
    // For an address whose origin the caller has already computed.
    bool admits(const Origin& address_origin) const { return address_origin == *url_pattern_; }

private:
    OriginPattern(std::string text, std::shared_ptr<const Origin> compiled)
        : source_text_(std::move(text)), url_pattern_(std::move(compiled)) {}
    std::string source_text_;
    // Read-only once compiled; copies of a grant share it.
    std::shared_ptr<const Origin> url_pattern_;
};

}  // namespace brivelta::context
