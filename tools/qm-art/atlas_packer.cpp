#include "atlas_packer.h"

#include <algorithm>
#include <numeric>

namespace qmart {

namespace {

// Places the items tallest first on shelves; answers the index of the first item that did not fit.
std::optional<std::size_t> TryPack(const std::vector<PackItem>& items, const std::vector<std::size_t>& order, int width,
                                   int height, int padding, PackedPage* page) {
  page->width = width;
  page->height = height;
  page->rects.assign(items.size(), {});
  int shelfY = padding, shelfHeight = 0, x = padding;
  for (std::size_t i : order) {
    const PackItem& item = items[i];
    if (x + item.width + padding > width) {
      shelfY += shelfHeight + padding;
      shelfHeight = 0;
      x = padding;
    }
    if (x + item.width + padding > width || shelfY + item.height + padding > height) return i;
    page->rects[i] = {item.name, x, shelfY, item.width, item.height};
    x += item.width + padding;
    shelfHeight = std::max(shelfHeight, item.height);
  }
  return std::nullopt;
}

}  // namespace

std::optional<PackedPage> PackAtlas(const std::vector<PackItem>& items, int maxSize, int padding, std::string* error) {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return items[a].height != items[b].height ? items[a].height > items[b].height : items[a].width > items[b].width;
  });
  for (const PackItem& item : items) {
    if (item.width + 2 * padding > maxSize || item.height + 2 * padding > maxSize) {
      *error = item.name + " (" + std::to_string(item.width) + " x " + std::to_string(item.height) +
               ") does not fit an atlas page of " + std::to_string(maxSize) + " pixels";
      return std::nullopt;
    }
  }
  PackedPage page;
  std::optional<std::size_t> misfit;
  for (int side = 64; side <= maxSize; side *= 2) {
    // A page twice as wide as it is high before the next square: less empty space in the PNG.
    for (const auto& [w, h] : {std::pair{side, side / 2}, std::pair{side, side}}) {
      if (h < 1) continue;
      misfit = TryPack(items, order, w, h, padding, &page);
      if (misfit) continue;
      // Cut below the last shelf: the rows under it would only be empty texture memory.
      int bottom = 0;
      for (const PackedRect& r : page.rects) bottom = std::max(bottom, r.y + r.height);
      page.height = std::min(page.height, bottom + padding);
      return page;
    }
  }
  if (!misfit) {
    *error = "no atlas page size up to " + std::to_string(maxSize) + " pixels to try";
    return std::nullopt;
  }
  *error = items[*misfit].name + " does not fit: the atlas is full at " + std::to_string(maxSize) + " x " +
           std::to_string(maxSize) + " pixels";
  return std::nullopt;
}

}  // namespace qmart
