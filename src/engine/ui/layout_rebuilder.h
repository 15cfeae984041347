#pragma once

namespace engine {

class RectTransform;

// Layout groups marked dirty are rebuilt once, in the engine's layout phase (parents first), or at
// once on request. Marks made while a rebuild runs (the group resizing its children) are ignored, so a
// rebuild never feeds itself.
class LayoutRebuilder {
 public:
  // Marks the layout group on rt's object and the groups above it that lay it out.
  static void MarkLayoutForRebuild(RectTransform* rt);
  // Rebuilds every group in rt's subtree now (for code that must read the result in the same frame).
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  static void RebuildDirty();
  static bool HasDirty();
  static void Clear();
};

}  // namespace engine
