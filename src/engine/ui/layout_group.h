#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ui/layout_math.h"
#include "engine/ui/text_generator.h"

namespace engine {

class RectTransform;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Overrides the layout sizes of its object (values below 0 are not overridden); `ignoreLayout`
// takes the object out of its parent's group.
class LayoutElement : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  void SetDirty();
};

// Lays its active children out in a row (horizontal) or a column (vertical) inside its rectangle:
// padding, spacing, child alignment, optional control of the children's sizes (from their preferred
// sizes) and expansion into spare room. It rebuilds in the layout phase after being marked dirty:
// by its own changes, a child's size change, a child added, removed or (de)activated, or SetDirty.
class HorizontalOrVerticalLayoutGroup : public Component {
 public:
  static constexpr std::uint32_t kKind = ComponentKind::LayoutGroup;
  std::uint32_t kinds() const override { return kKind; }

  RectOffset padding() const { return padding_; }
  void SetPadding(RectOffset p);
  float spacing() const { return spacing_; }
  void SetSpacing(float s);
  TextAnchor childAlignment() const { return alignment_; }
  void SetChildAlignment(TextAnchor a);
  bool childControlWidth() const { return controlWidth_; }
  void SetChildControlWidth(bool v);
  bool childControlHeight() const { return controlHeight_; }
  void SetChildControlHeight(bool v);
  bool childForceExpandWidth() const { return expandWidth_; }
  void SetChildForceExpandWidth(bool v);
  bool childForceExpandHeight() const { return expandHeight_; }
  void SetChildForceExpandHeight(bool v);
  bool reverseArrangement() const { return reverse_; }
  void SetReverseArrangement(bool v);

  void SetDirty();
  // Places the children now.
  virtual void SetLayout();
  // The group's own sizes along an axis (0 x, 1 y), padding included, from its children.
  virtual LayoutSizes GroupSizes(int axis) const;

  bool vertical() const { return vertical_; }
  RectTransform* rectTransform() const;

  void OnEnable() override;
  void OnDisable() override;

  // What the layout depends on; a change since the last layout marks the group dirty (so children
  // switched on or off, or text that grew, reflow without anyone calling SetDirty).
  std::vector<float> Signature() const;
  bool SignatureChanged() const { return Signature() != lastSignature_; }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  std::vector<RectTransform*> LayoutChildren() const;
  void RecordSignature() { lastSignature_ = Signature(); }

 private:
  AxisLayoutOptions Options(int axis, float size) const;

  bool vertical_;
  RectOffset padding_;
  float spacing_ = 0;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool controlWidth_ = false, controlHeight_ = false;
  bool expandWidth_ = true, expandHeight_ = true;
  bool reverse_ = false;
  std::vector<float> lastSignature_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

// Lays its active children out in rows of `columns` cells of `cellSize`, left to right and top to
// bottom, `spacing` apart both ways, inside the padding; the block of cells sits by the child
// alignment (its horizontal part) at the top. Children keep no size of their own: each is a cell.
class GridLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  GridLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  Vector2 cellSize() const { return cellSize_; }
  void SetCellSize(Vector2 size);
  int columns() const { return columns_; }
  void SetColumns(int columns);

  void SetLayout() override;
  LayoutSizes GroupSizes(int axis) const override;

 private:
  Vector2 cellSize_{100, 100};
  int columns_ = 1;
};

// The sizes a layout sees for an object along an axis (0 x, 1 y): a LayoutElement's overrides, else
// a layout group's, else the largest of its graphics' (text and image know theirs).
LayoutSizes LayoutSizesOf(const RectTransform* rt, int axis);

}  // namespace engine
