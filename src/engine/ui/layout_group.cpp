/*
 * Arranges child rectangles in rows, columns or grids, and decides when that has to be done again.
 * Setters, enabling and disabling mark groups dirty through LayoutRebuilder, while RebuildDirty
 * also compares signatures of the enabled groups to catch changes nobody reported. Dirty groups
 * are then laid out from the top of the hierarchy down, each one measuring its children with
 * LayoutSizesOf, which asks nested groups for their own totals. The dirty list, the list of
 * watched groups and the rebuild counter live in one engine service shared by all groups.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/redraw.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Groups are held as Ref and resolved again at each use, because one may be destroyed between
// being marked and being rebuilt. `rebuilding` is a counter rather than a flag, so a forced
// rebuild started inside another one does not lift the block on marking too early.
struct RebuildState final : EngineService {
  std::vector<Ref<HorizontalOrVerticalLayoutGroup>> dirty;
  std::vector<Ref<HorizontalOrVerticalLayoutGroup>> live;
  int rebuilding = 0;
  std::uint64_t checkedVersion = 0;  // the scene's change mark at the last signature walk
};
RebuildState& State() { return Engine::Get().service<RebuildState>(ServiceId::Layout); }

void MarkGroup(HorizontalOrVerticalLayoutGroup* g) {
  auto& d = State().dirty;
  for (auto& r : d) {
    if (r.Get() == g) return;
  }
  d.emplace_back(g);
}

int Depth(const GameObject* o) {
  int d = 0;
  for (; o; o = o->parent()) ++d;
  return d;
}

// A negative override means "not set"; 0 is a real value and replaces the fallback.
float Pick(float override, float fallback) { return override >= 0 ? override : fallback; }

}  // namespace

std::unique_ptr<EngineService> MakeLayoutService() { return std::make_unique<RebuildState>(); }

// ---- LayoutRebuilder ------------------------------------------------------------------------

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
  // While groups are being laid out, marks are dropped: SetLayout resizes children, and those
  // writes would otherwise queue the same groups again.
  if (State().rebuilding || !rt || !rt->gameObject()) return;
  GameObject* o = rt->gameObject();
  if (auto* own = o->GetComponent<HorizontalOrVerticalLayoutGroup>()) MarkGroup(own);
  // The groups above lay this object out, and their own size may follow it.
  for (GameObject* p = o->parent(); p; p = p->parent()) {
    auto* g = p->GetComponent<HorizontalOrVerticalLayoutGroup>();
    // The chain ends at the first ancestor without a group, since nothing lays this branch out
    // from there on up.
    if (!g) break;
    MarkGroup(g);
  }
}

void LayoutRebuilder::RebuildDirty() {
  auto& s = State();
  // Sizes, texts, sprites, activation and the hierarchy all raise the change mark: without a change
  // since the last walk no signature can differ, and an idle frame skips the walk. A rebuild's own
  // changes move the mark, so the groups it resized are looked at in the next frame.
  if (s.dirty.empty() && Redraw::version() == s.checkedVersion) return;
  // Taken before the walk and the rebuild, so that changes made by either leave the version ahead
  // of it and the next call walks again.
  s.checkedVersion = Redraw::version();
  std::erase_if(s.live, [](const Ref<HorizontalOrVerticalLayoutGroup>& g) { return !g.Get(); });
  for (auto& r : s.live) {
    if (auto* g = r.Get(); g->isActiveAndEnabled() && g->SignatureChanged()) {
      // Marked directly as well, because the call below does nothing for a group without a
      // RectTransform.
      MarkGroup(g);
      LayoutRebuilder::MarkLayoutForRebuild(g->rectTransform());
    }
  }
  // A rebuild may move objects in and out of view, which may mark again: a few rounds settle it.
  for (int round = 0; round < 4 && !s.dirty.empty(); ++round) {
    std::vector<HorizontalOrVerticalLayoutGroup*> groups;
    for (auto& r : s.dirty) {
      if (auto* g = r.Get(); g && g->isActiveAndEnabled()) groups.push_back(g);
    }
    s.dirty.clear();
    // Parents go first: a parent's SetLayout writes the rectangle that a nested group then reads
    // as its own space. Groups of equal depth keep the order in which they were marked.
    std::stable_sort(groups.begin(), groups.end(),
                     [](auto* a, auto* b) { return Depth(a->gameObject()) < Depth(b->gameObject()); });
    std::vector<Ref<HorizontalOrVerticalLayoutGroup>> refs(groups.begin(), groups.end());
    ++s.rebuilding;
    for (auto& r : refs) {
      if (auto* g = r.Get()) g->SetLayout();
    }
    --s.rebuilding;
  }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (!rt || !rt->gameObject()) return;
  auto groups = rt->gameObject()->GetComponentsInChildren<HorizontalOrVerticalLayoutGroup>();
  std::vector<Ref<HorizontalOrVerticalLayoutGroup>> refs(groups.begin(), groups.end());
  auto& s = State();
  ++s.rebuilding;
  for (auto& r : refs) {
    if (auto* g = r.Get(); g && g->isActiveAndEnabled()) g->SetLayout();
  }
  --s.rebuilding;
  // The groups just handled need no second pass in RebuildDirty. Marked groups outside this
  // subtree, such as those above it, stay queued.
  std::erase_if(s.dirty, [&](const Ref<HorizontalOrVerticalLayoutGroup>& d) {
    return std::find(refs.begin(), refs.end(), d) != refs.end();
  });
}

bool LayoutRebuilder::HasDirty() { return !State().dirty.empty(); }
void LayoutRebuilder::Clear() {
  State().dirty.clear();
  // Watching stops as well; a group returns to this list through OnEnable.
  State().live.clear();
  State().checkedVersion = 0;
}

// ---- sizes --------------------------------------------------------------------------------

LayoutSizes LayoutSizesOf(const RectTransform* rt, int axis) {
  LayoutSizes s;
  if (!rt) return s;
  Rect r = rt->rect();
  s.current = axis == 0 ? r.width : r.height;
  GameObject* o = rt->gameObject();
  if (auto* g = o->GetComponent<HorizontalOrVerticalLayoutGroup>(); g && g->isActiveAndEnabled()) {
    LayoutSizes gs = g->GroupSizes(axis);
    s.min = gs.min;
    s.preferred = gs.preferred;
    s.flexible = gs.flexible;
  } else {
    for (Graphic* gr : o->GetComponents<Graphic>()) {
      if (!gr->enabled()) continue;
      s.min = std::max(s.min, axis == 0 ? gr->minWidth() : gr->minHeight());
      s.preferred = std::max(s.preferred, axis == 0 ? gr->preferredWidth() : gr->preferredHeight());
    }
  }
  if (auto* e = o->GetComponent<LayoutElement>(); e && e->enabled()) {
    s.min = Pick(axis == 0 ? e->minWidth : e->minHeight, s.min);
    s.preferred = Pick(axis == 0 ? e->preferredWidth : e->preferredHeight, s.preferred);
    s.flexible = Pick(axis == 0 ? e->flexibleWidth : e->flexibleHeight, s.flexible);
  }
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

void LayoutElement::SetDirty() {
  if (auto* rt = gameObject()->transformAs<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

// ---- the group ---------------------------------------------------------------------------

RectTransform* HorizontalOrVerticalLayoutGroup::rectTransform() const {
  return gameObject()->transformAs<RectTransform>();
}

void HorizontalOrVerticalLayoutGroup::SetDirty() {
  if (RectTransform* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void HorizontalOrVerticalLayoutGroup::SetPadding(RectOffset p) {
  padding_ = p;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetSpacing(float s) {
  spacing_ = s;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildAlignment(TextAnchor a) {
  alignment_ = a;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlWidth(bool v) {
  controlWidth_ = v;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildControlHeight(bool v) {
  controlHeight_ = v;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth(bool v) {
  expandWidth_ = v;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight(bool v) {
  expandHeight_ = v;
  SetDirty();
}
void HorizontalOrVerticalLayoutGroup::SetReverseArrangement(bool v) {
  reverse_ = v;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::OnEnable() {
  State().live.emplace_back(this);
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::OnDisable() {
  std::erase_if(State().live,
                [&](const Ref<HorizontalOrVerticalLayoutGroup>& g) { return !g.Get() || g.Get() == this; });
  lastSignature_.clear();
  // The parent's group may have sized itself from this one.
  if (GameObject* p = gameObject()->parent()) {
    if (auto* rt = p->transformAs<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
  }
}

// Collects the children that take part, in sibling order or reversed. Both layout and measuring
// use this list, so a child that is inactive or ignored takes no space and no spacing either.
std::vector<RectTransform*> HorizontalOrVerticalLayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (const auto& child : gameObject()->children()) {
    if (!child->activeInHierarchy()) continue;
    auto* rt = child->transformAs<RectTransform>();
    if (!rt) continue;
    if (auto* e = child->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  if (reverse_) std::reverse(out.begin(), out.end());
  return out;
}

AxisLayoutOptions HorizontalOrVerticalLayoutGroup::Options(int axis, float size) const {
  AxisLayoutOptions o;
  o.size = size;
  // The anchor is read as a cell in a 3 by 3 table: the remainder is the column, the quotient the
  // row. Value 5 gives 5 % 3 = 2, so 1.0 across, and 5 / 3 = 1, so 0.5 down.
  int anchor = static_cast<int>(alignment_);
  if (axis == 0) {
    o.paddingStart = padding_.left;
    o.paddingEnd = padding_.right;
    o.alignment = (anchor % 3) * 0.5f;
    o.controlChildSize = controlWidth_;
    o.forceExpand = expandWidth_;
  } else {
    o.paddingStart = padding_.top;
    o.paddingEnd = padding_.bottom;
    o.alignment = (anchor / 3) * 0.5f;
    o.controlChildSize = controlHeight_;
    o.forceExpand = expandHeight_;
  }
  o.spacing = spacing_;
  return o;
}

LayoutSizes HorizontalOrVerticalLayoutGroup::GroupSizes(int axis) const {
  std::vector<LayoutSizes> sizes;
  for (RectTransform* c : LayoutChildren()) sizes.push_back(LayoutSizesOf(c, axis));
  AxisLayoutOptions o = Options(axis, 0);
  // True when the axis is the one the children are stacked on: axis 1 for a vertical group, axis 0
  // for a horizontal one. Sizes add up along it; across it the children share the same space.
  bool along = (axis == 1) == vertical_;
  return along ? StackedTotal(sizes, o) : AcrossTotal(sizes, o);
}

std::vector<float> HorizontalOrVerticalLayoutGroup::Signature() const {
  // Cheap on purpose: it is read for every group every frame. Nested groups watch their own
  // children and mark this one through the parent chain when they change.
  std::vector<float> sig;
  RectTransform* self = rectTransform();
  if (!self) return sig;
  Rect r = self->rect();
  sig.push_back(r.width);
  sig.push_back(r.height);
  for (RectTransform* c : LayoutChildren()) {
    Rect cr = c->rect();
    // The id makes a swap of two equally sized children visible. It is cut to 24 bits because a
    // float holds integers of that size exactly.
    sig.insert(sig.end(), {static_cast<float>(c->instanceId() & 0xFFFFFF), cr.width, cr.height});
    if (auto* g = c->gameObject()->GetComponent<Graphic>(); g && g->enabled()) {
      sig.push_back(g->preferredWidth());
      sig.push_back(g->preferredHeight());
    }
  }
  return sig;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
  // The destructor records the signature on every way out, after the children have their new
  // sizes, so this group's own writes are not taken for an outside change.
  struct Record {
    HorizontalOrVerticalLayoutGroup* g;
    ~Record() { g->lastSignature_ = g->Signature(); }
  } record{this};
  RectTransform* self = rectTransform();
  if (!self) return;
  Rect r = self->rect();
  auto children = LayoutChildren();
  // Width is finished before height is measured, so a height that depends on the width, as with
  // wrapped text, is read from the new width.
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<LayoutSizes> sizes;
    for (RectTransform* c : children) sizes.push_back(LayoutSizesOf(c, axis));
    AxisLayoutOptions o = Options(axis, axis == 0 ? r.width : r.height);
    bool along = (axis == 1) == vertical_;
    std::vector<LayoutSlot> slots;
    if (along) {
      slots = LayoutStacked(sizes, o);
    } else {
      for (const auto& s : sizes) slots.push_back(LayoutAcross(s, o));
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      RectTransform* c = children[i];
      // Each pass replaces the anchors of its own axis and carries the other axis over unchanged.
      Vector2 mn = c->anchorMin(), mx = c->anchorMax();
      // Children are pinned to the group's top-left corner.
      if (axis == 0) {
        c->SetAnchors({0, mn.y}, {0, mx.y});
        c->SetInsetAndSizeFromParentEdge(RectEdge::Left, slots[i].position, slots[i].size);
      } else {
        c->SetAnchors({mn.x, 1}, {mx.x, 1});
        c->SetInsetAndSizeFromParentEdge(RectEdge::Top, slots[i].position, slots[i].size);
      }
    }
  }
}

// ---- the grid ----------------------------------------------------------------------------

void GridLayoutGroup::SetCellSize(Vector2 size) {
  cellSize_ = size;
  SetDirty();
}

void GridLayoutGroup::SetColumns(int columns) {
  // At least 1, because the column count is used as a divisor.
  columns_ = std::max(1, columns);
  SetDirty();
}

LayoutSizes GridLayoutGroup::GroupSizes(int axis) const {
  const int count = static_cast<int>(LayoutChildren().size());
  // Columns in use across, rows rounded up downwards. Seven children in 3 columns give 3 cells
  // across and (7 + 2) / 3 = 3 rows; with 100 wide cells and spacing 10 the width is 3 * 100 + 2 *
  // 10 = 320 plus padding. An empty grid still measures one cell wide but has no rows.
  const int across = axis == 0 ? std::min(columns_, std::max(count, 1)) : (count + columns_ - 1) / columns_;
  const float cell = axis == 0 ? cellSize_.x : cellSize_.y;
  const RectOffset p = padding();
  float total = across * cell + std::max(0, across - 1) * spacing();
  total += axis == 0 ? p.left + p.right : p.top + p.bottom;
  LayoutSizes s;
  s.min = s.preferred = total;
  return s;
}

// Places equal cells row by row, ignoring the children's own sizes. Only the horizontal part of
// the alignment is used; rows start at the top padding.
void GridLayoutGroup::SetLayout() {
  RectTransform* self = rectTransform();
  if (!self) return;
  const Rect r = self->rect();
  const auto children = LayoutChildren();
  const RectOffset p = padding();
  const int perRow = std::min(columns_, std::max(static_cast<int>(children.size()), 1));
  const float blockWidth = perRow * cellSize_.x + std::max(0, perRow - 1) * spacing();
  const float free = r.width - p.left - p.right - blockWidth;
  const float alignX = (static_cast<int>(childAlignment()) % 3) * 0.5f;
  // Spare width is shared out by alignment, but never below 0, so a block too wide for the group
  // starts at the left padding and runs over on the right. With width 500, no padding and a 320
  // block, centring gives 180 * 0.5 = 90. Child 4 of 3 columns is then in column 1, row 1, at 90 +
  // 110 = 200.
  const float left = p.left + std::max(0.0f, free) * alignX;
  for (std::size_t i = 0; i < children.size(); ++i) {
    RectTransform* c = children[i];
    const int col = static_cast<int>(i) % columns_;
    const int row = static_cast<int>(i) / columns_;
    c->SetAnchors({0, 1}, {0, 1});
    c->SetInsetAndSizeFromParentEdge(RectEdge::Left, left + col * (cellSize_.x + spacing()), cellSize_.x);
    c->SetInsetAndSizeFromParentEdge(RectEdge::Top, p.top + row * (cellSize_.y + spacing()), cellSize_.y);
  }
  // Comes after the loop because a signature includes the children's sizes, which the loop has
  // just set.
  RecordSignature();
}

}  // namespace engine
