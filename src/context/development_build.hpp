#pragma once
// Whether this program is a development build (the build option BRIVELTA_DEVELOPMENT_ADDRESS):
// only such a build knows the site's development address and has developer tools.

namespace brivelta::context {

bool is_development_build();

}  // namespace brivelta::context
