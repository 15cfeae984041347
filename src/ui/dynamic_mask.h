#pragma once

#include <functional>

#include "engine/math.h"
#include "engine/tween/tween.h"
#include "engine/ui/hole_overlay.h"

namespace engine {
class Camera;
}

// The tutorial's darkening layer with one hole (a circle, a rectangle or a rounded rectangle) and
// the touch filter that lets touches inside the hole reach the control below when `penetrate` is
// set. Drawn by the engine's hole overlay; the values a shader would take are kept as they are
// written ("_MaskType", "_Origin" in canvas units, "_CornerRadius", "_Alpha").
class DynamicMask final : public engine::HoleOverlay {
 public:
  enum class MaskType { None = 0, Normal = 1, Circle = 2, Rect = 3, RoundedRect = 4 };
  struct Origin {
    float x = 0, y = 0, z = 0, w = 0;
  };
  using Callback = std::function<void()>;

  // The hole, in the mask's local units.
  float x = 0, y = 0, width = 0, height = 0, cornerRadius = 0, radius = 0;
  float alpha = 0;
  bool penetrate = false;
  MaskType type = MaskType::None;

  void Show();
  void Hide();
  void SetAlpha(float value);
  float GetAlpha() const { return alpha; }
  void FadeTo(float endValue, float duration, Callback onComplete);

  void SetNormalMask();
  void SetCircleMask(float cx, float cy, float r, bool passThrough);
  void SetRectMask(float cx, float cy, float w, float h, bool passThrough);
  void SetRoundedRectMask(float cx, float cy, float w, float h, float corner, bool passThrough);
  void SetNormal();
  void SetCircle(float cx, float cy, float r);
  void SetRect(float cx, float cy, float w, float h);
  void SetRoundedRect(float cx, float cy, float w, float h, float corner);

  engine::Vector3 LocalToWorldPos(engine::Vector3 local) const;
  engine::Vector3 WorldToLocalPos(engine::Vector3 world) const;
  float WorldToLocalLen(float len) const;
  engine::Vector2 WorldToCanvasPos(engine::Vector3 world) const;

  // True: the mask takes the touch; false: it goes through to what lies below.
  bool IsRaycastLocationValid(engine::Vector2 screenPoint) const override;
  // The same test for a point in the mask's local units.
  bool TakesLocalPoint(engine::Vector2 p) const;
  static bool InsideRoundedRect(engine::Vector2 p, engine::Vector2 min, engine::Vector2 max, float r);

  // Demonstration loop of the three holes (no callers).
  void DisplayExample();

  // The shader values last written.
  int shaderMaskType() const { return shaderMaskType_; }
  Origin shaderOrigin() const { return shaderOrigin_; }
  float shaderCornerRadius() const { return shaderCornerRadius_; }

 protected:
  void Awake() override;

 private:
  engine::Vector2 CanvasPoint(float lx, float ly) const;
  engine::Task DemoLoop();

  int shaderMaskType_ = -1;
  Origin shaderOrigin_;
  float shaderCornerRadius_ = 0;
  engine::Tween tween;
};
