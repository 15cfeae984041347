#pragma once

#include <vector>

namespace engine {

// Layout group arithmetic along one axis, free of scene objects. Positions run from the group's
// start edge (left for x, top for y) inwards.

struct LayoutSizes {
  float min = 0;
  float preferred = 0;
  float flexible = 0;
  float current = 0;  // the child's own size, used when the group does not control sizes
};

struct LayoutSlot {
  float position = 0;  // from the start edge to the child's start edge
  float size = 0;
};

struct AxisLayoutOptions {
  float size = 0;          // the group's size along the axis
  float paddingStart = 0;  // left or top
  float paddingEnd = 0;    // right or bottom
  float spacing = 0;       // only along the stacking axis
  float alignment = 0;     // 0 start, 0.5 centre, 1 end
  bool controlChildSize = false;
  bool forceExpand = false;
};

// Children stacked one after another (the group's own axis).
std::vector<LayoutSlot> LayoutStacked(const std::vector<LayoutSizes>& children, const AxisLayoutOptions& o);
// Each child alone across the group (the other axis).
LayoutSlot LayoutAcross(const LayoutSizes& child, const AxisLayoutOptions& o);

// The group's own minimum and preferred size along an axis, padding included.
LayoutSizes StackedTotal(const std::vector<LayoutSizes>& children, const AxisLayoutOptions& o);
LayoutSizes AcrossTotal(const std::vector<LayoutSizes>& children, const AxisLayoutOptions& o);

}  // namespace engine
