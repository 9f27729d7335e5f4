#pragma once
// What the package says about itself: the answers of the page commands "name" and "version".

#include <string>
#include <string_view>

#include "context/semver.hpp"

namespace brivelta::context {

inline constexpr std::string_view kPackageDescription = "Тессаро — десктопное приложение (Windows/macOS)";
inline constexpr std::string_view kPackageName = "tessaro-desktop";

struct PackageFacts {
    std::string name;
    SemVer version;
    std::string authors;                                 // the empty text
    std::string_view description = kPackageDescription;  // borrowed constant
    std::string_view package_name = kPackageName;        // borrowed constant
};

}  // namespace brivelta::context
