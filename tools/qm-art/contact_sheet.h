#pragma once

#include <string>
#include <vector>

#include "svg_source.h"

namespace qmart {

struct SheetEntry {
  std::string label;
  cairo_surface_t* picture = nullptr;  // not owned
  Border border;
};

// One picture of every sprite on a checked ground, each scaled to fit its cell and captioned with
// its name, with the nine-slice lines drawn over the sprites that have them. For review only.
Surface DrawContactSheet(const std::vector<SheetEntry>& entries);

}  // namespace qmart
