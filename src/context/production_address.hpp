#pragma once
// The production site's address as this program uses it. It has a file of its own, so that the
// end-to-end tests can link a program whose production site is a loopback stand-in (their
// object defines this function, and the library's file is then never linked).

#include <string_view>

namespace brivelta::context {

std::string_view production_address();

}  // namespace brivelta::context
