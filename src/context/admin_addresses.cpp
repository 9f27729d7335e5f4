#include "context/admin_addresses.hpp"

#include "context/development_build.hpp"

namespace brivelta::context {

AdminAddresses built_admin_addresses() { return admin_addresses(is_development_build()); }

}  // namespace brivelta::context
