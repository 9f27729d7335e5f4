/*
 * Pairs production_address() with the local development address, the latter only when
 * development_build is true; built_admin_addresses asks the build which it is.
 */
#include "context/admin_addresses.hpp"

#include "context/development_build.hpp"
#include "context/production_address.hpp"

namespace brivelta::context {

AdminAddresses admin_addresses(bool development_build) {
    return {production_address(),
            development_build ? std::optional<std::string_view>(kAdminDevelopmentAddress) : std::nullopt};
}

AdminAddresses built_admin_addresses() { return admin_addresses(is_development_build()); }

}  // namespace brivelta::context
