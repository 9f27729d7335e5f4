#pragma once
// The asset table of the files of ui/, generated when the program is built.

#include <memory>

#include "context/asset_table.hpp"

namespace brivelta::context {

// A new table over the program's constant compressed files, in the order the start page and
// the logo were packed. Panics only if the generated data were inconsistent, which the build
// rules out.
std::unique_ptr<AssetTable> embedded_asset_table();

}  // namespace brivelta::context
