#pragma once
// The two addresses of the administration site. The grant table admits them and the start page
// (ui/index.html) tries them, in this order after its stored address; a unit test proves that
// the page lists exactly these texts, so change them here and there together.

#include <string_view>

namespace brivelta::context {

inline constexpr std::string_view kAdminDevelopmentAddress = "http://localhost:5173";
inline constexpr std::string_view kAdminProductionAddress = "https://admin.brivelta.ru";

}  // namespace brivelta::context
