/*
 * Returns the kAdminProductionAddress constant from admin_addresses.hpp, unchanged.
 */
#include "context/production_address.hpp"

#include "context/admin_addresses.hpp"

namespace brivelta::context {

std::string_view production_address() { return kAdminProductionAddress; }

}  // namespace brivelta::context
