#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// Keeps its own rectangle the size of a text plus a margin on both sides: its height when
// `vertical`, else its width, optionally capped. Runs every frame after all updates.
class TextBackgroundFilter : public engine::Component {
 public:
  engine::Ref<engine::Text> target;
  float margin = 0.0f;
  bool vertical = false;
  float limitValue = 0.0f;
  bool limit = false;
  // Its own rectangle, taken when it wakes.
  engine::Ref<engine::RectTransform> bgTrans;

  std::unique_ptr<engine::Component> Clone() const override { return CloneAs(*this); }
  void RemapReferences(const engine::CloneMap& map) override;
  void Awake() override;
  void LateUpdate() override;
};
