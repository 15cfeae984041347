#pragma once

#include <string>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace qmtest {

// A UI object of `size` at `position` (anchored at the parent's centre).
inline engine::RectTransform* MakeRect(const std::string& name, engine::Transform* parent, engine::Vector2 size,
                                       engine::Vector2 position = {0, 0}) {
  auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
  auto* rt = go->transformAs<engine::RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

inline engine::Image* MakeImage(const std::string& name, engine::Transform* parent, engine::Vector2 size,
                                engine::Vector2 position = {0, 0}) {
  return MakeRect(name, parent, size, position)->gameObject()->AddComponent<engine::Image>();
}

// Keeps the screen at the reference size around a test that changes it.
struct ScreenSizeGuard {
  ~ScreenSizeGuard() {
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::ResetSafeArea();
  }
};

}  // namespace qmtest
