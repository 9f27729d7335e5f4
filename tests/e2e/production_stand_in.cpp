// The program with a loopback stand-in for the production site, for tests that need a page the
// production grants admit: linking this definition keeps the library's own out of the program.

#include "context/production_address.hpp"

namespace brivelta::context {

std::string_view production_address() { return "http://127.0.0.1:5175"; }

}  // namespace brivelta::context
