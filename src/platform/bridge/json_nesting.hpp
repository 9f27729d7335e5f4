#pragma once
// How deep a JSON text nests, read from the text itself so that the message parse needs no
// per-event callback to find out.

#include <string_view>

namespace brivelta::platform::bridge {

// The depth as the JSON library reports it to a parse callback, at its deepest: the number of
// containers open around each value and key, and around each container as it opens and closes
// (so "[]" is 0 and "[1]" is 1). Strings are skipped. Only meaningful for valid JSON, which is
// all the router asks it about.
int json_nesting_depth(std::string_view text) noexcept;

}  // namespace brivelta::platform::bridge
