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

struct Registry {
  std::vector<Ref<Canvas>> canvases;
  std::uint64_t nextOrder = 1;
  int inputHandler = 0;
  int layoutHandler = 0;
};

Registry& State() {
  static Registry r;
  return r;
}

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

struct Group {
  const Canvas* canvas;
  std::vector<DrawEntry> entries;
};

// Collects the graphics below `object` that draw with `current`; nested sorting canvases start
// their own group.
void Collect(GameObject* object, const Canvas* current, std::optional<Rect> clip, std::vector<Group>& groups,
             std::size_t groupIndex) {
  if (!object->activeInHierarchy()) return;
  if (auto* c = object->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c != current &&
                                                 c->sortingCanvas() == c) {
    groups.push_back({c, {}});
    groupIndex = groups.size() - 1;
    current = c;
  }
  if (auto* m = object->GetComponent<RectMask2D>(); m && m->isActiveAndEnabled()) {
    Rect r = m->ClipRect();
    if (clip) {
      float x0 = std::max(clip->xMin(), r.xMin()), y0 = std::max(clip->yMin(), r.yMin());
      float x1 = std::min(clip->xMax(), r.xMax()), y1 = std::min(clip->yMax(), r.yMax());
      r = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
    }
    clip = r;
  }
  for (Graphic* g : object->GetComponents<Graphic>()) {
    if (!g->enabled()) continue;
    CanvasRenderer* cr = g->canvasRenderer();
    if (cr && cr->cull()) continue;
    groups[groupIndex].entries.push_back({g, current, current->sortingOrder(), clip});
  }
  // Copy the child list: nothing may change it here, but a handle list keeps this safe to read.
  for (const auto& child : object->children()) Collect(child.get(), current, clip, groups, groupIndex);
}

}  // namespace

std::uint64_t UISystem::NextCanvasOrder() { return State().nextOrder++; }

std::vector<Canvas*> UISystem::Canvases() {
  Prune();
  std::vector<Canvas*> out;
  for (auto& c : State().canvases) out.push_back(c.Get());
  return out;
}

void UISystem::CanvasAwoke(Canvas* canvas) {
  auto& s = State();
  Prune();
  s.canvases.emplace_back(canvas);
  if (s.canvases.size() == 1) {
    Engine& e = Engine::Get();
    s.inputHandler = e.AddPhaseHandler(FramePhase::Input, [] { EventSystem::Get().Process(); });
    s.layoutHandler = e.AddPhaseHandler(FramePhase::Layout, [] { LayoutRebuilder::RebuildDirty(); });
    Screen::SetSizeListener(RefreshRoots);
  }
}

void UISystem::CanvasGone(Canvas* canvas) {
  auto& s = State();
  std::erase_if(s.canvases, [&](const Ref<Canvas>& c) { return !c.Get() || c.Get() == canvas; });
  if (s.canvases.empty() && s.inputHandler) {
    Engine& e = Engine::Get();
    e.RemovePhaseHandler(s.inputHandler);
    e.RemovePhaseHandler(s.layoutHandler);
    s.inputHandler = s.layoutHandler = 0;
    EventSystem::Get().Reset();
    LayoutRebuilder::Clear();
  }
}

std::vector<DrawEntry> UISystem::BuildDrawList() {
  Prune();
  std::vector<Group> groups;
  for (auto& ref : State().canvases) {
    Canvas* c = ref.Get();
    if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
    groups.push_back({c, {}});
    Collect(c->gameObject(), c, std::nullopt, groups, groups.size() - 1);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.canvas->sortingLayerID() != b.canvas->sortingLayerID())
      return a.canvas->sortingLayerID() < b.canvas->sortingLayerID();
    if (a.canvas->sortingOrder() != b.canvas->sortingOrder()) return a.canvas->sortingOrder() < b.canvas->sortingOrder();
    return a.canvas->creationOrder() < b.canvas->creationOrder();
  });
  std::vector<DrawEntry> out;
  for (auto& g : groups) out.insert(out.end(), g.entries.begin(), g.entries.end());
  return out;
}

std::vector<RaycastResult> UISystem::RaycastAll(Vector2 screenPoint) {
  std::vector<DrawEntry> list = BuildDrawList();
  std::vector<RaycastResult> hits;
  Vector2 world = Screen::ScreenToWorld(screenPoint);
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    Graphic* g = list[i].graphic;
    if (!g->raycastTarget() || !g->IsActiveForRaycast()) continue;
    Canvas* own = g->canvas();
    auto* raycaster = own ? own->GetComponent<GraphicRaycaster>() : nullptr;
    if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
    if (const auto& c = list[i].clip;
        c && (world.x < c->xMin() || world.x > c->xMax() || world.y < c->yMin() || world.y > c->yMax())) {
      continue;
    }
    if (!g->Raycast(screenPoint)) continue;
    hits.push_back({g->gameObject(), g, list[i].sortingOrder, i, screenPoint, Vector3(world.x, world.y, 0)});
  }
  return hits;
}

}  // namespace engine
