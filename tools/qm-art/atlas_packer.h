#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qmart {

struct PackItem {
  std::string name;
  int width = 0;
  int height = 0;
};

struct PackedRect {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;  // from the page's top-left corner
};

struct PackedPage {
  int width = 0;
  int height = 0;
  std::vector<PackedRect> rects;  // in the order of the items given
};

// Shelf packing into the smallest power-of-two page (up to maxSize on a side) that holds every
// item `padding` pixels apart, then cut to `padding` below its lowest item. Nullopt, with the first item that cannot be
// placed named in `error`, when no page up to maxSize holds them all.
std::optional<PackedPage> PackAtlas(const std::vector<PackItem>& items, int maxSize, int padding, std::string* error);

}  // namespace qmart
