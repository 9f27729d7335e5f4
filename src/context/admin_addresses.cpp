#include "context/admin_addresses.hpp"

namespace brivelta::context {

// BRIVELTA_DEVELOPMENT_BUILD is 1 or 0: the CMake option, as src/CMakeLists.txt passes it.
AdminAddresses built_admin_addresses() { return admin_addresses(BRIVELTA_DEVELOPMENT_BUILD != 0); }

}  // namespace brivelta::context
