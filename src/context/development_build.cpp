#include "context/development_build.hpp"

namespace brivelta::context {

bool is_development_build() { return BRIVELTA_DEVELOPMENT_BUILD != 0; }

}  // namespace brivelta::context
