#include "engine/ui/ui_system.h"

#include <algorithm>
#include <functional>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace engine {

namespace {

// A mask above some graphics: its rectangle, cut by the masks above it (`parent`, -1: none).
struct ClipLink {
  int parent;
  Ref<RectMask2D> mask;
};

struct Group {
  const Canvas* canvas;
  std::vector<DrawEntry> entries;
  std::vector<int> clips;  // per entry: its innermost mask in Registry::clips, -1 when unclipped
};

struct Registry final : EngineService {
  std::vector<Ref<Canvas>> canvases;
  std::uint64_t nextOrder = 1;
  // The draw list is kept while nothing in it changes (Redraw::listVersion): only the masks'
  // rectangles are read again, since masks move with their screens. Storage is reused by every
  // build, so a frame allocates nothing once the scene has settled.
  std::vector<Group> groups;
  std::size_t groupCount = 0;
  std::vector<DrawEntry> drawList;
  std::vector<int> drawClips;
  std::vector<Ref<Graphic>> drawRefs;
  std::vector<ClipLink> clips;
  std::vector<std::optional<Rect>> clipRects;
  unsigned long builtVersion = 0;
  // The list pointer events hit-test against while the input phase runs: taken at the first hit
  // test and again whenever a handler changes what is drawn (a pop-up opened by the first of two
  // taps must catch the second), with handles because a handler may destroy what a later event
  // would reach.
  bool hitTesting = false;
  bool hitListValid = false;
  unsigned long hitVersion = 0;
  std::vector<DrawEntry> hitList;
  std::vector<Ref<Graphic>> hitRefs;
};

Registry& State() { return Engine::Get().service<Registry>(ServiceId::UISystem); }

void Prune() {
  std::erase_if(State().canvases, [](const Ref<Canvas>& c) { return !c.Get(); });
}

void RefreshRoots() {
  for (auto& ref : State().canvases) {
    if (Canvas* c = ref.Get()) {
      if (c->isRootCanvas()) c->RefreshRoot();
    }
  }
}

// Collects the graphics below `object` that draw with `current`; nested sorting canvases start
// their own group.
std::size_t NewGroup(const Canvas* canvas) {
  auto& s = State();
  if (s.groupCount == s.groups.size()) s.groups.push_back({});
  Group& g = s.groups[s.groupCount];
  g.canvas = canvas;
  g.entries.clear();
  g.clips.clear();
  return s.groupCount++;
}

void Collect(GameObject* object, const Canvas* current, int clip, std::vector<Group>& groups, std::size_t groupIndex) {
  if (!object->activeInHierarchy()) return;
  if (auto* c = object->GetComponent<Canvas>();
      c && c->isActiveAndEnabled() && c != current && c->sortingCanvas() == c) {
    groupIndex = NewGroup(c);
    current = c;
  }
  if (auto* m = object->GetComponent<RectMask2D>(); m && m->isActiveAndEnabled()) {
    auto& clips = State().clips;
    clips.push_back({clip, m});
    clip = static_cast<int>(clips.size()) - 1;
  }
  // One pass over the components, no list made: this runs for every object of every canvas.
  const CanvasRenderer* renderer = nullptr;
  bool rendererFound = false;
  for (const auto& comp : object->components()) {
    auto* g = dynamic_cast<Graphic*>(comp.get());
    if (!g || !g->enabled() || !g->IsAlive()) continue;
    if (!rendererFound) {
      renderer = g->canvasRenderer();
      rendererFound = true;
    }
    if (renderer && renderer->cull()) continue;
    groups[groupIndex].entries.push_back({g, current, current->sortingOrder(), std::nullopt});
    groups[groupIndex].clips.push_back(clip);
  }
  for (const auto& child : object->children()) Collect(child.get(), current, clip, groups, groupIndex);
}

// The kept list still stands when nothing was listed as changed and everything in it lives.
bool KeptListValid() {
  auto& s = State();
  if (s.builtVersion != Redraw::listVersion()) return false;
  for (const auto& r : s.drawRefs) {
    if (!r.Get()) return false;
  }
  for (const auto& c : s.clips) {
    if (!c.mask.Get()) return false;
  }
  return true;
}

void Rebuild() {
  auto& s = State();
  s.groupCount = 0;
  s.clips.clear();
  for (auto& ref : s.canvases) {
    Canvas* c = ref.Get();
    if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
    std::size_t index = NewGroup(c);
    Collect(c->gameObject(), c, -1, s.groups, index);
  }
  auto end = s.groups.begin() + static_cast<std::ptrdiff_t>(s.groupCount);
  std::stable_sort(s.groups.begin(), end, [](const Group& a, const Group& b) {
    if (a.canvas->sortingLayerID() != b.canvas->sortingLayerID())
      return a.canvas->sortingLayerID() < b.canvas->sortingLayerID();
    if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
      return a.canvas->sortingOrder() < b.canvas->sortingOrder();
    return a.canvas->creationOrder() < b.canvas->creationOrder();
  });
  s.drawList.clear();
  s.drawClips.clear();
  s.drawRefs.clear();
  for (auto it = s.groups.begin(); it != end; ++it) {
    s.drawList.insert(s.drawList.end(), it->entries.begin(), it->entries.end());
    s.drawClips.insert(s.drawClips.end(), it->clips.begin(), it->clips.end());
  }
  for (const auto& e : s.drawList) s.drawRefs.emplace_back(e.graphic);
  s.builtVersion = Redraw::listVersion();
}

void RefreshClips() {
  auto& s = State();
  s.clipRects.assign(s.clips.size(), std::nullopt);
  // Parents come before their children in the list.
  for (std::size_t i = 0; i < s.clips.size(); ++i) {
    Rect r = s.clips[i].mask.Get()->ClipRect();
    if (int p = s.clips[i].parent; p >= 0) {
      const Rect& outer = *s.clipRects[p];
      float x0 = std::max(outer.xMin(), r.xMin()), y0 = std::max(outer.yMin(), r.yMin());
      float x1 = std::min(outer.xMax(), r.xMax()), y1 = std::min(outer.yMax(), r.yMax());
      r = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
    }
    s.clipRects[i] = r;
  }
  for (std::size_t k = 0; k < s.drawList.size(); ++k) {
    int c = s.drawClips[k];
    s.drawList[k].clip = c < 0 ? std::nullopt : s.clipRects[c];
  }
}

}  // namespace

std::unique_ptr<EngineService> MakeUISystemService() { return std::make_unique<Registry>(); }

std::uint64_t UISystem::NextCanvasOrder() { return State().nextOrder++; }

std::vector<Canvas*> UISystem::Canvases() {
  Prune();
  std::vector<Canvas*> out;
  for (auto& c : State().canvases) out.push_back(c.Get());
  return out;
}

void UISystem::CanvasAwoke(Canvas* canvas) {
  Prune();
  State().canvases.emplace_back(canvas);
}

void UISystem::CanvasGone(Canvas* canvas) {
  auto& s = State();
  std::erase_if(s.canvases, [&](const Ref<Canvas>& c) { return !c.Get() || c.Get() == canvas; });
  if (s.canvases.empty()) {
    // Nothing is left to point at or lay out: drop the pointers and marks that belonged to the last UI.
    EventSystem::Get().Reset();
    LayoutRebuilder::Clear();
  }
}

void UISystem::RefreshRootCanvases() { RefreshRoots(); }

const std::vector<DrawEntry>& UISystem::BuildDrawList() {
  Prune();
  if (!KeptListValid()) Rebuild();
  RefreshClips();
  return State().drawList;
}

void UISystem::BeginHitTests() {
  auto& s = State();
  s.hitTesting = true;
  s.hitListValid = false;
}

void UISystem::EndHitTests() {
  auto& s = State();
  s.hitTesting = false;
  s.hitListValid = false;
  s.hitRefs.clear();
}

std::vector<RaycastResult> UISystem::RaycastAll(Vector2 screenPoint) {
  auto& s = State();
  const std::vector<DrawEntry>* list = nullptr;
  if (s.hitTesting) {
    if (!s.hitListValid || s.hitVersion != Redraw::listVersion()) {
      s.hitList = BuildDrawList();
      s.hitRefs = s.drawRefs;
      s.hitListValid = true;
      s.hitVersion = Redraw::listVersion();
    }
    list = &s.hitList;
  } else {
    list = &BuildDrawList();
  }
  std::vector<RaycastResult> hits;
  Vector2 world = Screen::ScreenToWorld(screenPoint);
  for (int i = static_cast<int>(list->size()) - 1; i >= 0; --i) {
    if (s.hitTesting && !s.hitRefs[i].Get()) continue;
    const DrawEntry& e = (*list)[i];
    Graphic* g = e.graphic;
    if (!g->raycastTarget()) continue;
    if (const auto& c = e.clip;
        c && (world.x < c->xMin() || world.x > c->xMax() || world.y < c->yMin() || world.y > c->yMax())) {
      continue;
    }
    // Cheapest first: the rectangle, before any look-up of components (Raycast tests the rectangle
    // before its filters).
    if (RectTransform* rt = g->rectTransform(); !rt || !RectangleContainsScreenPoint(*rt, screenPoint)) continue;
    if (!g->IsActiveForRaycast() || !g->Raycast(screenPoint)) continue;
    Canvas* own = g->canvas();
    auto* raycaster = own ? own->GetComponent<GraphicRaycaster>() : nullptr;
    if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
    hits.push_back({g->gameObject(), g, e.sortingOrder, i, screenPoint, Vector3(world.x, world.y, 0)});
  }
  return hits;
}

}  // namespace engine
