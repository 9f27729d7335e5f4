#include "context/development_build.hpp"

namespace brivelta::context {

// BRIVELTA_DEVELOPMENT_BUILD is 1 or 0: the CMake option, as src/CMakeLists.txt passes it.
bool is_development_build() { return BRIVELTA_DEVELOPMENT_BUILD != 0; }

}  // namespace brivelta::context
