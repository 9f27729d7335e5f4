#pragma once
// The addresses of the administration site. The grant table admits them and the start page
// (ui/index.html) tries them, in this order after its stored address; a unit test proves that
// the page of each build lists exactly the texts that build admits, so change them here and
// there together.
//
// The development address is a plain-http port on the local machine that any local process can
// listen on, so only development builds (CMake option BRIVELTA_DEVELOPMENT_ADDRESS) know it.

#include <optional>
#include <string_view>

namespace brivelta::context {

inline constexpr std::string_view kAdminDevelopmentAddress = "http://localhost:5173";
inline constexpr std::string_view kAdminProductionAddress = "https://admin.brivelta.ru";

struct AdminAddresses {
    std::string_view production;
    std::optional<std::string_view> development;
};

// The production address is production_address(): kAdminProductionAddress in the program.
AdminAddresses admin_addresses(bool development_build);

// The addresses of this build, as its configuration chose.
AdminAddresses built_admin_addresses();

}  // namespace brivelta::context
