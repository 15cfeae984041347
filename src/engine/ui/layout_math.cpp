/*
 * Computes, along one axis, how much room a layout group needs and where its children go. The
 * children are either stacked one after another, where sizes add up, or set across the group,
 * where the largest counts. LayoutStacked starts from StackedTotal, so the size a group reports
 * and the slots it hands out rest on the same sums. The functions keep no state and take
 * everything from their arguments.
 */
#include "engine/ui/layout_math.h"

#include <algorithm>

namespace engine {

namespace {

float ChildMin(const LayoutSizes& c, const AxisLayoutOptions& o) { return o.controlChildSize ? c.min : c.current; }
float ChildPreferred(const LayoutSizes& c, const AxisLayoutOptions& o) {
  return o.controlChildSize ? std::max(c.min, c.preferred) : c.current;
}
// A child whose size is not controlled cannot take surplus, so it counts as 0 and the room stays
// free for alignment.
float ChildFlexible(const LayoutSizes& c, const AxisLayoutOptions& o) {
  if (!o.controlChildSize) return 0.0f;
  return o.forceExpand ? std::max(c.flexible, 1.0f) : c.flexible;
}

}  // namespace

LayoutSizes StackedTotal(const std::vector<LayoutSizes>& children, const AxisLayoutOptions& o) {
  LayoutSizes t;
  for (const auto& c : children) {
    t.min += ChildMin(c, o);
    t.preferred += ChildPreferred(c, o);
    t.flexible += ChildFlexible(c, o);
  }
  float gaps = children.empty() ? 0.0f : o.spacing * static_cast<float>(children.size() - 1);
  float padding = o.paddingStart + o.paddingEnd;
  t.min += gaps + padding;
  t.preferred += gaps + padding;
  t.preferred = std::max(t.preferred, t.min);
  return t;
}

LayoutSizes AcrossTotal(const std::vector<LayoutSizes>& children, const AxisLayoutOptions& o) {
  LayoutSizes t;
  for (const auto& c : children) {
    t.min = std::max(t.min, ChildMin(c, o));
    t.preferred = std::max(t.preferred, ChildPreferred(c, o));
    t.flexible = std::max(t.flexible, ChildFlexible(c, o));
  }
  float padding = o.paddingStart + o.paddingEnd;
  t.min += padding;
  t.preferred += padding;
  return t;
}

std::vector<LayoutSlot> LayoutStacked(const std::vector<LayoutSizes>& children, const AxisLayoutOptions& o) {
  std::vector<LayoutSlot> slots(children.size());
  LayoutSizes total = StackedTotal(children, o);
  float inner = o.size - o.paddingStart - o.paddingEnd;
  float innerMin = total.min - o.paddingStart - o.paddingEnd;
  float innerPreferred = total.preferred - o.paddingStart - o.paddingEnd;

  // Below the preferred size children shrink toward their minimum; above it the surplus goes to
  // the flexible ones; with nothing flexible the block is aligned in the spare room.
  float toPreferred = 0.0f;
  float flexUnit = 0.0f;
  if (inner < innerPreferred) {
    float span = innerPreferred - innerMin;
    // Two children of min 50 and preferred 100, spacing 10, inner 170: (170 - 110) / (210 - 110) =
    // 0.6, so each gets 80. A span of 0 would divide by zero.
    toPreferred = span > 0 ? std::clamp((inner - innerMin) / span, 0.0f, 1.0f) : 0.0f;
  } else {
    toPreferred = 1.0f;
    // Flexible 1 and 3 with a surplus of 100 give a unit of 25, so the children grow by 25 and 75.
    if (total.flexible > 0) flexUnit = (inner - innerPreferred) / total.flexible;
  }

  float used = 0.0f;
  std::vector<float> sizes(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto& c = children[i];
    float mn = ChildMin(c, o), pref = ChildPreferred(c, o);
    sizes[i] = mn + (pref - mn) * toPreferred + ChildFlexible(c, o) * flexUnit;
    used += sizes[i];
  }
  if (!children.empty()) used += o.spacing * static_cast<float>(children.size() - 1);

  float pos = o.paddingStart;
  // Children that overflow at their minimum stay at the start padding and run past the end.
  if (used < inner && (total.flexible <= 0 || flexUnit == 0.0f)) pos += (inner - used) * o.alignment;
  for (std::size_t i = 0; i < children.size(); ++i) {
    slots[i] = {pos, sizes[i]};
    pos += sizes[i] + o.spacing;
  }
  return slots;
}

LayoutSlot LayoutAcross(const LayoutSizes& child, const AxisLayoutOptions& o) {
  float inner = o.size - o.paddingStart - o.paddingEnd;
  float size = child.current;
  if (o.controlChildSize) {
    float mn = child.min, pref = std::max(child.min, child.preferred);
    // Raising pref to at least min keeps the clamp's bounds in order. Without expansion the child
    // stops at its preferred size and is aligned in the rest.
    size = (o.forceExpand || child.flexible > 0) ? std::max(mn, inner) : std::clamp(inner, mn, pref);
  }
  return {o.paddingStart + (inner - size) * o.alignment, size};
}

}  // namespace engine
